import { builtinFetch } from './builtin-fetch';

/**
 * Internal origin names of the host. The page itself lives on pelio://app,
 * which never starts with http; these names keep the routing rule whole for
 * any http address the host may answer itself.
 */
export const HOST_ORIGIN_NAMES = ['app.localhost', 'ipc.localhost'];

const LOCAL_HTTP = new RegExp(
  `^https?://(localhost|127\\.0\\.0\\.1|${HOST_ORIGIN_NAMES.map((n) => n.replace(/\./g, '\\.')).join('|')})(:|/|$)`,
  'i',
);

/** The address of a fetch call's input: a string, or the url of a request. */
export function addressOf(input: unknown): string {
  if (typeof input === 'string') return input;
  if (input && typeof input === 'object' && 'url' in input && typeof (input as { url: unknown }).url === 'string') {
    return (input as { url: string }).url;
  }
  return '';
}

/** Local addresses stay with the page's own fetch; the rest go through the host. */
export function isLocalAddress(address: string): boolean {
  if (!/^https?:\/\//i.test(address)) return true;
  return LOCAL_HTTP.test(address);
}

export function createFetchRouter(outside: typeof fetch): typeof fetch {
  return (input: RequestInfo | URL, init?: RequestInit) => {
    const address = addressOf(input instanceof URL ? input.href : input);
    return isLocalAddress(address) ? builtinFetch(input, init) : outside(input, init);
  };
}
