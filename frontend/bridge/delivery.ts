import { baseName, type DocumentFile } from '../platform/document-file';
import { listen } from './events';
import { invoke } from './invoke';
import { readFile } from './files';

interface FileStat {
  path: string;
  name: string;
  size: number;
}

/** A file the host will read from a path the user chose. */
export async function hostFile(path: string): Promise<DocumentFile> {
  const stat = await invoke<FileStat>('file_stat', { path });
  return { name: baseName(path), size: stat.size, _shellPath: path, read: () => readFile(path) };
}

interface DragPayload {
  type: 'enter' | 'over' | 'leave' | 'drop';
  paths: string[];
}

/** Files dropped on the window: the first one opens. */
export async function watchDrops(): Promise<void> {
  try {
    await listen<DragPayload>('drag-drop', ({ payload }) => {
      if (payload.type === 'enter' || payload.type === 'over') {
        document.body.classList.add('drag-over');
        return;
      }
      document.body.classList.remove('drag-over');
      if (payload.type !== 'drop') return;
      const first = payload.paths[0];
      if (!first) return;
      hostFile(first)
        .then((file) => {
          if (window.loadFile) void window.loadFile(file);
          else console.error('window.loadFile not ready');
        })
        .catch((error) => console.error('drag-drop load failed:', error));
    });
  } catch (error) {
    console.error('drag-drop listener failed:', error);
  }
}

const RETRY_MS = 100;
const RETRIES = 100;

let settleStartupOpen: (handedOver: boolean) => void = () => undefined;
/**
 * Settles once the file handed to the application at start (command line,
 * Open with), if any, has gone to the reader: true when there was one.
 */
export const startupOpenSettled = new Promise<boolean>((resolve) => {
  settleStartupOpen = resolve;
});

/** Without a host nothing is handed over. */
export function noStartupOpen(): void {
  settleStartupOpen(false);
}

/** Hands a file to the reader; resolves to whether the reader took it. */
function deliver(path: string | null | undefined): Promise<boolean> {
  if (!path) return Promise.resolve(false);
  return hostFile(path)
    .then(
      (file) =>
        new Promise<boolean>((handed) => {
          let tries = 0;
          const attempt = () => {
            if (window.loadFile) {
              void window.loadFile(file);
              handed(true);
            } else if (tries++ < RETRIES) {
              setTimeout(attempt, RETRY_MS);
            } else {
              console.error('window.loadFile not ready for open-with');
              handed(false);
            }
          };
          attempt();
        }),
    )
    .catch((error) => {
      console.error('open-with load failed:', error);
      return false;
    });
}

/**
 * Files opened with the application: subscribe to "open-file" first, then
 * take the pending file, so a file handed over while the page starts is
 * delivered exactly once.
 */
export async function setUpOpenWith(): Promise<void> {
  try {
    await listen<string>('open-file', ({ payload }) => void deliver(payload));
  } catch {
    // Without the event only the pending file can arrive.
  }
  // The pending file goes to the reader once it is ready; start-up does not wait for that here.
  let handing = Promise.resolve(false);
  try {
    handing = deliver(await invoke<string | null>('take_pending_open_file'));
  } catch {
    // Nothing pending.
  }
  void handing.then(settleStartupOpen);
}
