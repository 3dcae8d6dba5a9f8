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
  return (typeof reply === 'string' ? JSON.parse(reply) : reply) as T;
}

/** True inside the host (its call channel exists). */
export function hasHostChannel(): boolean {
  return Boolean(window.webkit?.messageHandlers?.pelio);
}
