import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  DEBOUNCE_MS,
  pelioCloudConnect,
  pelioCloudDisconnect,
  pelioCloudScheduleSync,
  pelioCloudSyncNow,
  resetCloudSyncForTests,
  startCloudSync,
  STARTUP_SYNC_MS,
} from '../../frontend/cloud/cloud-sync';
import { registerHooks } from '../../frontend/shared/hooks';
import { installEventDispatcher } from '../../frontend/bridge/events';
import { hostAnswering, type CommandHandler } from './host-channel';

const PROVIDERS = [
  { key: 'gdrive', label: 'Google Drive', configured: true },
  { key: 'onedrive', label: 'OneDrive', configured: false },
];

function section(): void {
  document.body.innerHTML = `
    <div id="cloud-sync-section" class="hidden"><span id="cloud-sync-badge"></span><span id="cloud-sync-status">Not linked</span>
      <button id="cloud-gdrive-btn">Connect Google Drive</button><button id="cloud-sync-now-btn">Sync now</button>
      <button id="cloud-disconnect-btn">Disconnect</button><button id="cloud-onedrive-btn" disabled>OneDrive (soon)</button></div>`;
}

const text = (id: string) => document.getElementById(id)!.textContent;
const shown = (id: string) => !(document.getElementById(id) as HTMLButtonElement).hidden;
const count = (calls: { cmd: string }[], cmd: string) => calls.filter((c) => c.cmd === cmd).length;

/** A host that is linked (or not) and answers pulls and pushes; every call recorded. */
function host(linked: boolean, extra: Record<string, CommandHandler> = {}) {
  return hostAnswering({
    cloud_status: () => ({ active: linked ? 'gdrive' : null, label: linked ? 'Google Drive' : '', lastSync: 0, providers: PROVIDERS }),
    cloud_pull: () => ({ parts: null, booksAdded: 0 }),
    cloud_push: () => ({ changed: false, lastSync: 1_700_000_000_000 }),
    ...extra,
  });
}

async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}

beforeEach(() => {
  vi.useFakeTimers();
  resetCloudSyncForTests();
  section();
});
afterEach(() => {
  vi.useRealTimers();
  delete (window as { webkit?: unknown }).webkit;
});

describe('start and scheduling', () => {
  it('a linked provider is shown and synced 1500 ms after start', async () => {
    const calls = host(true);
    await startCloudSync();
    expect(text('cloud-sync-status')).toBe('Linked — not yet synced');
    expect(text('cloud-sync-badge')).toBe('· Google Drive');
    expect(shown('cloud-gdrive-btn')).toBe(false);
    expect(shown('cloud-sync-now-btn') && shown('cloud-disconnect-btn')).toBe(true);
    expect(document.getElementById('cloud-onedrive-btn')!.hidden).toBe(true);
    await vi.advanceTimersByTimeAsync(STARTUP_SYNC_MS - 1);
    expect(count(calls, 'cloud_pull')).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(count(calls, 'cloud_push')).toBe(1);
    expect(text('cloud-sync-status')).toMatch(/^✓ Synced \S/);
  });

  it('not linked: connect buttons only, an unconfigured provider disabled, and no sync', async () => {
    const calls = host(false);
    await startCloudSync();
    expect(document.getElementById('cloud-sync-section')!.classList.contains('hidden')).toBe(false);
    expect(text('cloud-gdrive-btn')).toBe('Connect Google Drive');
    expect(text('cloud-onedrive-btn')).toBe('OneDrive (soon)');
    expect((document.getElementById('cloud-onedrive-btn') as HTMLButtonElement).disabled).toBe(true);
    expect(shown('cloud-sync-now-btn')).toBe(false);
    pelioCloudScheduleSync();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(count(calls, 'cloud_pull')).toBe(0);
  });

  it('five session ends within four seconds give one sync, four seconds after the last', async () => {
    const calls = host(true);
    await startCloudSync();
    await vi.advanceTimersByTimeAsync(STARTUP_SYNC_MS);
    await settle();
    const before = count(calls, 'cloud_pull');
    for (let i = 0; i < 5; i++) {
      pelioCloudScheduleSync();
      await vi.advanceTimersByTimeAsync(900);
    }
    await vi.advanceTimersByTimeAsync(DEBOUNCE_MS - 901);
    expect(count(calls, 'cloud_pull')).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(count(calls, 'cloud_pull')).toBe(before + 1);
  });

  it('a sync asked for while one runs follows it once instead of being dropped', async () => {
    let release: () => void = () => undefined;
    const calls = host(true, {
      cloud_pull: () => new Promise((resolve) => (release = () => resolve({ parts: null, booksAdded: 0 }))),
    });
    await startCloudSync();
    const first = pelioCloudSyncNow();
    await settle();
    expect(text('cloud-sync-now-btn')).toBe('Syncing…');
    expect((document.getElementById('cloud-sync-now-btn') as HTMLButtonElement).disabled).toBe(true);
    void pelioCloudSyncNow();
    void pelioCloudSyncNow();
    release();
    await settle();
    release();
    await first;
    expect(count(calls, 'cloud_pull')).toBe(2);
    expect(text('cloud-sync-now-btn')).toBe('Sync now');
  });
});

describe('sync outcomes', () => {
  it('pulled parts go through the backup merge before the push; without it nothing is pushed', async () => {
    const parts = { highlights: [{ id: 1, text: 'a' }] };
    const calls = host(true, { cloud_pull: () => ({ parts, booksAdded: 2 }) });
    await startCloudSync();
    await pelioCloudSyncNow();
    expect(text('cloud-sync-status')).toBe('Sync failed: the backup merge is not available');
    expect(document.getElementById('cloud-sync-status')!.style.color).toBe('var(--rose)');
    expect(count(calls, 'cloud_push')).toBe(0);

    const merged: unknown[] = [];
    const running: boolean[] = [];
    registerHooks({ applyPelioData: (p, books) => merged.push([p, books]), setCloudSyncRunning: (r) => running.push(r) });
    await pelioCloudSyncNow();
    expect(merged).toEqual([[parts, 2]]);
    expect(running).toEqual([true, false]);
    expect(count(calls, 'cloud_push')).toBe(1);
  });

  it('a remote that changed before our push is pulled again', async () => {
    let pushes = 0;
    const calls = host(true, { cloud_push: () => (++pushes === 1 ? { changed: true } : { changed: false, lastSync: 5 }) });
    await startCloudSync();
    await pelioCloudSyncNow();
    expect(calls.map((c) => c.cmd).filter((c) => c !== 'cloud_status')).toEqual(['cloud_pull', 'cloud_push', 'cloud_pull', 'cloud_push']);
    expect(text('cloud-sync-status')).toMatch(/^✓ Synced/);
  });

  it('a core failure is the status line', async () => {
    host(true, {
      cloud_pull: () => {
        throw new Error('Remote file is not a valid .pelio backup');
      },
    });
    await startCloudSync();
    await pelioCloudSyncNow();
    expect(text('cloud-sync-status')).toBe('Sync failed: Remote file is not a valid .pelio backup');
  });
});

describe('linking and unlinking', () => {
  it('a declined sign-in is reported with the provider and the error', async () => {
    host(false, {
      cloud_connect: () => {
        throw new Error('access_denied');
      },
    });
    await startCloudSync();
    (document.getElementById('cloud-gdrive-btn') as HTMLButtonElement).click();
    await settle();
    expect(text('cloud-sync-status')).toBe('Could not link Google Drive: access_denied');
    expect(shown('cloud-gdrive-btn')).toBe(true);
  });

  it('a link says what it waits for, shows the provider and syncs at once', async () => {
    installEventDispatcher();
    const seen: string[] = [];
    const calls = host(false, {
      cloud_connect: () => {
        seen.push(text('cloud-sync-status') ?? '');
        window.__pelioHostEvent!('cloud-sign-in', JSON.stringify({ provider: 'gdrive', step: 'finishing' }));
        seen.push(text('cloud-sync-status') ?? '');
        return { active: 'gdrive', label: 'Google Drive' };
      },
    });
    await startCloudSync();
    await pelioCloudConnect('gdrive');
    expect(seen).toEqual(['Opening Google Drive sign-in…', 'Finishing sign-in…']);
    expect(calls.find((c) => c.cmd === 'cloud_connect')!.args).toEqual({ provider: 'gdrive' });
    expect(count(calls, 'cloud_push')).toBe(1);
    expect(text('cloud-sync-badge')).toBe('· Google Drive');
    await pelioCloudConnect('dropbox');
    expect(count(calls, 'cloud_connect')).toBe(1);
  });

  it('a sign-in replaced by a newer one does not report its cancellation', async () => {
    const answers: ((outcome: Error | null) => void)[] = [];
    host(false, {
      cloud_connect: () =>
        new Promise((resolve, reject) =>
          answers.push((outcome) => (outcome ? reject(outcome) : resolve({ active: 'gdrive', label: 'Google Drive' }))),
        ),
    });
    await startCloudSync();
    const first = pelioCloudConnect('gdrive');
    await settle();
    const second = pelioCloudConnect('gdrive');
    await settle();
    answers[0]!(new Error('Sign-in cancelled'));
    await first;
    expect(text('cloud-sync-status')).toBe('Opening Google Drive sign-in…');
    answers[1]!(new Error('access_denied'));
    await second;
    expect(text('cloud-sync-status')).toBe('Could not link Google Drive: access_denied');
  });

  it('a disconnect the keyring refuses says so and stays linked; a good one reads "Not linked"', async () => {
    let refuse = true;
    host(true, {
      cloud_disconnect: () => {
        if (refuse) throw new Error('Could not remove the sign-in from the keyring: locked');
        return null;
      },
    });
    await startCloudSync();
    await pelioCloudDisconnect();
    expect(text('cloud-sync-status')).toBe('Could not unlink Google Drive: Could not remove the sign-in from the keyring: locked');
    expect(shown('cloud-disconnect-btn')).toBe(true);
    refuse = false;
    await pelioCloudDisconnect();
    expect(text('cloud-sync-status')).toBe('Not linked');
    expect(shown('cloud-gdrive-btn')).toBe(true);
    expect(text('cloud-sync-badge')).toBe('');
  });
});
