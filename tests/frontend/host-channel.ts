export type CommandHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

/**
 * Stands in for the host's call channel in jsdom: each test says how the core
 * answers the commands it uses, and every call is recorded.
 */
export function hostAnswering(handlers: Record<string, CommandHandler>) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  window.webkit = {
    messageHandlers: {
      pelio: {
        async postMessage(message: string) {
          const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
          calls.push({ cmd, args });
          const handler = handlers[cmd];
          if (!handler) throw new Error(`unexpected command ${cmd}`);
          // The host always answers JSON text; a handler with nothing to say answers null.
          return JSON.stringify((await handler(args)) ?? null);
        },
      },
    },
  };
  return calls;
}
