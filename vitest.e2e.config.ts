import { defineConfig } from 'vitest/config';

// Journeys on the real window: one file at a time (one display, two cores).
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A journey that fails is run once more before it counts: a loaded
    // 2-core machine occasionally loses a WebDriver session.
    retry: 1,
  },
});
