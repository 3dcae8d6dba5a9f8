import { blobUrl } from './blob-url';
import { builtinFetch } from './builtin-fetch';

/** A large answer is left by the host as a blob: "\u0001blob:<id>:<size>". */
const LARGE_REPLY = /^\u0001blob:([^:]+):(\d+)$/;

async function replyText(reply: string): Promise<string> {
  const large = LARGE_REPLY.exec(reply);
  if (!large) return reply;
  const blobId = large[1]!;
  try {
    const response = await builtinFetch(blobUrl(blobId));
    if (!response.ok) throw new Error(`Could not read blob ${blobId}`);
    return new TextDecoder().decode(await response.arrayBuffer());
  } finally {
    void invoke<null>('blob_release', { blobId }).catch(() => undefined);
  }
}

/** Calls a host command by name with named arguments. */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const channel = window.webkit?.messageHandlers?.pelio;
  if (!channel) throw new Error('Not running inside the Pelio host');
  let reply: unknown;
  try {
    reply = await channel.postMessage(JSON.stringify({ cmd: command, args }));
  } catch (error) {
    // The host's error text reaches the caller unchanged.
    throw new Error(error instanceof Error ? error.message : String(error));
  }
  return (typeof reply === 'string' ? JSON.parse(await replyText(reply)) : reply) as T;
}

/** True inside the host (its call channel exists). */
export function hasHostChannel(): boolean {
  return Boolean(window.webkit?.messageHandlers?.pelio);
}
