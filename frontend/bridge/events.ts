export interface HostEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}
type Handler = (event: HostEvent) => void;

const handlers = new Map<string, Set<Handler>>();
let nextId = 1;

/** Installs the dispatcher the host calls for every event. */
export function installEventDispatcher(): void {
  window.__pelioHostEvent = (name: string, payloadText: string) => {
    let payload: unknown = null;
    try {
      payload = JSON.parse(payloadText);
    } catch {
      payload = payloadText;
    }
    const event: HostEvent = { event: name, id: nextId++, payload };
    for (const handler of [...(handlers.get(name) ?? [])]) {
      try {
        handler(event);
      } catch (error) {
        console.error(`handler of "${name}" failed:`, error);
      }
    }
  };
}

/** Subscribes to a host event; resolves to the unsubscribe function. */
export async function listen<T>(name: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
  const set = handlers.get(name) ?? new Set<Handler>();
  handlers.set(name, set);
  const entry = handler as Handler;
  set.add(entry);
  return () => set.delete(entry);
}
