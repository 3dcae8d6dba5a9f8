import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEventDispatcher } from '../../frontend/bridge/events';
import { setUpOpenWith, watchDrops } from '../../frontend/bridge/delivery';
import type { DocumentFile } from '../../frontend/platform/document-file';

/** A stand-in for the host's call channel: answers the commands delivery uses. */
function fakeHost(pending: string | null) {
  const calls: string[] = [];
  window.webkit = {
    messageHandlers: {
      pelio: {
        async postMessage(message: string) {
          const { cmd, args } = JSON.parse(message) as { cmd: string; args: { path?: string } };
          calls.push(cmd);
          if (cmd === 'take_pending_open_file') return JSON.stringify(pending);
          if (cmd === 'file_stat') return JSON.stringify({ path: args.path, name: '', size: 10 });
          throw new Error(`unexpected ${cmd}`);
        },
      },
    },
  };
  return calls;
}

const hostEvent = (name: string, payload: unknown) => window.__pelioHostEvent!(name, JSON.stringify(payload));
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('file delivery', () => {
  let opened: DocumentFile[];
  beforeEach(() => {
    opened = [];
    installEventDispatcher();
    window.loadFile = async (file) => void opened.push(file);
  });
  afterEach(() => {
    delete window.loadFile;
    vi.useRealTimers();
  });

  it('opens only the first dropped file and tracks the drag-over state', async () => {
    fakeHost(null);
    await watchDrops();
    hostEvent('drag-drop', { type: 'enter', paths: [] });
    expect(document.body.classList.contains('drag-over')).toBe(true);
    hostEvent('drag-drop', { type: 'leave', paths: [] });
    expect(document.body.classList.contains('drag-over')).toBe(false);
    hostEvent('drag-drop', { type: 'drop', paths: [] });
    hostEvent('drag-drop', { type: 'drop', paths: ['/b/one.pdf', '/b/two.pdf', '/b/three.pdf'] });
    await flush();
    expect(opened.map((file) => [file.name, file._shellPath])).toEqual([['one.pdf', '/b/one.pdf']]);
  });

  it('delivers a pending open-with file once loadFile appears, and later ones as events', async () => {
    vi.useFakeTimers();
    delete window.loadFile;
    fakeHost('/books/Pending.EPUB');
    await setUpOpenWith();
    await vi.advanceTimersByTimeAsync(350);
    expect(opened).toHaveLength(0);
    window.loadFile = async (file) => void opened.push(file);
    await vi.advanceTimersByTimeAsync(100);
    expect(opened.map((file) => file.name)).toEqual(['Pending.EPUB']);
    hostEvent('open-file', 'C:\\books\\later.pdf');
    await vi.advanceTimersByTimeAsync(0);
    expect(opened.map((file) => file.name)).toEqual(['Pending.EPUB', 'later.pdf']);
  });
});
