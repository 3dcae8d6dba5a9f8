import { hooks } from '../shared/hooks';
import { listen } from '../bridge/events';
import { hasHostChannel, invoke } from '../bridge/invoke';
import { settingsWritten } from '../bridge/settings-mirror';

export const DEBOUNCE_MS = 4000;
export const STARTUP_SYNC_MS = 1500;
const PUSH_ATTEMPTS = 3;

interface ProviderInfo {
  key: string;
  label: string;
  configured: boolean;
}
interface CloudStatus {
  active: string | null;
  label: string;
  lastSync: number;
  providers: ProviderInfo[];
}
interface PullAnswer {
  parts: Record<string, unknown> | null;
  booksAdded: number;
}
interface PushAnswer {
  changed: boolean;
  lastSync?: number;
}

/** The connect button of each provider, by provider key. */
const CONNECT_BUTTONS: Record<string, string> = { gdrive: 'cloud-gdrive-btn', onedrive: 'cloud-onedrive-btn' };

let providers: ProviderInfo[] = [
  { key: 'gdrive', label: 'Google Drive', configured: true },
  { key: 'onedrive', label: 'OneDrive', configured: true },
];
let active: string | null = null;
let syncing = false;
let followUp = false;
let timer: ReturnType<typeof setTimeout> | null = null;
let started = false;
let status = { text: 'Not linked', isError: false };
let lastSync = 0;
/** Counts link attempts: core cancels an older sign-in when a newer one starts. */
let connectAttempt = 0;

const labelOf = (key: string): string => providers.find((p) => p.key === key)?.label ?? key;
const element = <T extends HTMLElement>(id: string): T | null => document.getElementById(id) as T | null;
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** A sync time in the user's locale; empty when there is none. */
export function syncTimeText(ms: number): string {
  return ms > 0 ? new Date(ms).toLocaleString() : '';
}

function setStatus(text: string, isError = false): void {
  status = { text, isError };
  const line = element('cloud-sync-status');
  if (!line) return;
  line.textContent = text;
  line.style.color = isError ? 'var(--rose)' : 'var(--ink3)';
}

function bind(id: string, action: () => void): HTMLButtonElement | null {
  const control = element<HTMLButtonElement>(id);
  if (control && control.dataset['cloudBound'] !== '1') {
    control.dataset['cloudBound'] = '1';
    control.addEventListener('click', action);
  }
  return control;
}

/** Redraws the cloud section of the backup view (when it exists) from the in-memory state. */
function draw(): void {
  const section = element('cloud-sync-section');
  if (!section) return;
  section.classList.remove('hidden');
  const badge = element('cloud-sync-badge');
  if (badge) badge.textContent = active ? `· ${labelOf(active)}` : '';
  for (const provider of providers) {
    const id = CONNECT_BUTTONS[provider.key];
    if (!id) continue;
    const control = bind(id, () => void pelioCloudConnect(provider.key));
    if (!control) continue;
    control.hidden = active !== null;
    control.disabled = !provider.configured;
    control.style.opacity = provider.configured ? '' : '0.5';
    control.style.cursor = provider.configured ? '' : 'default';
    control.textContent = provider.configured ? `Connect ${provider.label}` : `${provider.label} (soon)`;
  }
  const now = bind('cloud-sync-now-btn', () => void pelioCloudSyncNow());
  if (now) {
    now.hidden = active === null;
    now.disabled = syncing;
    now.textContent = syncing ? 'Syncing…' : 'Sync now';
  }
  const disconnect = bind('cloud-disconnect-btn', () => void pelioCloudDisconnect());
  if (disconnect) disconnect.hidden = active === null;
  setStatus(status.text, status.isError);
}

/** Asks core which provider is linked and redraws; returns the active key (the previous one when asking fails). */
export async function pelioCloudRefreshUI(): Promise<string | null> {
  try {
    const answer = await invoke<CloudStatus>('cloud_status');
    providers = answer.providers;
    active = answer.active;
    lastSync = answer.lastSync;
  } catch (error) {
    console.error('[cloudsync] status failed:', error);
  }
  draw();
  return active;
}

/** One pull → merge → push; the remote is pulled again when it changed before our push. */
async function pullMergePush(key: string): Promise<number> {
  for (let attempt = 0; attempt < PUSH_ATTEMPTS; attempt++) {
    const pulled = await invoke<PullAnswer>('cloud_pull', { provider: key });
    if (pulled.parts) {
      // Pushing without merging would overwrite the other device's annotations.
      if (!hooks.has('applyPelioData')) throw new Error('the backup merge is not available');
      hooks.run('applyPelioData', pulled.parts, pulled.booksAdded);
    }
    await settingsWritten();
    const pushed = await invoke<PushAnswer>('cloud_push', { provider: key });
    if (!pushed.changed) return pushed.lastSync ?? Date.now();
  }
  throw new Error('The remote backup kept changing during the sync; try again');
}

async function runSync(): Promise<void> {
  const key = active;
  if (!key) return;
  if (syncing) {
    followUp = true;
    return;
  }
  syncing = true;
  hooks.run('setCloudSyncRunning', true);
  setStatus('Syncing…');
  draw();
  try {
    lastSync = await pullMergePush(key);
    setStatus(`✓ Synced ${syncTimeText(lastSync)}`);
  } catch (error) {
    console.error('[cloudsync] sync failed:', error);
    setStatus(`Sync failed: ${messageOf(error)}`, true);
  } finally {
    syncing = false;
    hooks.run('setCloudSyncRunning', false);
    draw();
  }
  if (followUp) {
    followUp = false;
    await runSync();
  }
}

/** Syncs the linked provider now; while a sync runs, one more follows it. */
export function pelioCloudSyncNow(): Promise<void> {
  return runSync();
}

/** Syncs the linked provider DEBOUNCE_MS after the last call (every finished reading session calls it). */
export function pelioCloudScheduleSync(): void {
  if (!active) return;
  if (timer) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    void runSync();
  }, DEBOUNCE_MS);
}

/** Links a provider through the browser sign-in, then syncs. */
export async function pelioCloudConnect(key: string): Promise<void> {
  const provider = providers.find((p) => p.key === key);
  if (!provider) return;
  const attempt = ++connectAttempt;
  setStatus(`Opening ${provider.label} sign-in…`);
  const unlisten = await listen<{ provider: string }>('cloud-sign-in', (event) => {
    if (event.payload.provider === key) setStatus('Finishing sign-in…');
  }).catch(() => () => undefined);
  try {
    await invoke('cloud_connect', { provider: key });
    active = key;
    draw();
  } catch (error) {
    if (attempt !== connectAttempt) return;  // replaced by a newer sign-in, which reports for itself
    console.error('[cloudsync] connect failed:', error);
    setStatus(`Could not link ${provider.label}: ${messageOf(error)}`, true);
    draw();
    return;
  } finally {
    unlisten();
  }
  await runSync();
}

/** Unlinks a provider (the linked one when none is named); says so when the keyring entry could not be removed. */
export async function pelioCloudDisconnect(key?: string): Promise<void> {
  const target = key ?? active;
  if (!target) return;
  try {
    await invoke('cloud_disconnect', { provider: target });
  } catch (error) {
    console.error('[cloudsync] disconnect failed:', error);
    setStatus(`Could not unlink ${labelOf(target)}: ${messageOf(error)}`, true);
    draw();
    return;
  }
  if (target === active) active = null;
  if (timer) clearTimeout(timer);
  timer = null;
  setStatus('Not linked');
  draw();
}

/** At start: learn whether a provider is linked and, when one is, sync shortly after. */
export async function startCloudSync(): Promise<void> {
  if (!hasHostChannel()) return;
  await pelioCloudRefreshUI();
  if (!active) return;
  setStatus(lastSync > 0 ? `Last synced ${syncTimeText(lastSync)}` : 'Linked — not yet synced');
  draw();
  if (started) return;
  started = true;
  setTimeout(() => void runSync(), STARTUP_SYNC_MS);
}

/** For tests: forget everything this module learned. */
export function resetCloudSyncForTests(): void {
  providers = [
    { key: 'gdrive', label: 'Google Drive', configured: true },
    { key: 'onedrive', label: 'OneDrive', configured: true },
  ];
  active = null;
  syncing = false;
  followUp = false;
  if (timer) clearTimeout(timer);
  timer = null;
  started = false;
  lastSync = 0;
  status = { text: 'Not linked', isError: false };
}
