import { defineConfig } from 'vite';
import { foliateSandbox } from './frontend/reader/epub/build/foliate-sandbox';
import { readiumCss } from './frontend/reader/epub/build/readium-css';

// The front end is served from the executable's GResource under pelio://app/.
export default defineConfig({
  root: 'frontend',
  base: '/',
  plugins: [foliateSandbox(), readiumCss()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
  },
});
