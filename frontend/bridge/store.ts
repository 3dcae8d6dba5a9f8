import { invoke } from './invoke';

type Entries = Record<string, unknown>;

/** A handle on one of the host's named JSON store files. */
export class StoreHandle {
  private entriesMap: Map<string, unknown>;

  constructor(
    readonly path: string,
    entries: Entries,
  ) {
    this.entriesMap = new Map(Object.entries(entries));
  }

  async get<T = unknown>(key: string): Promise<T | undefined> {
    return this.entriesMap.get(key) as T | undefined;
  }
  async has(key: string): Promise<boolean> {
    return this.entriesMap.has(key);
  }
  async set(key: string, value: unknown): Promise<void> {
    this.entriesMap.set(key, value);
    await invoke('store_set', { path: this.path, key, value });
  }
  async delete(key: string): Promise<boolean> {
    const had = this.entriesMap.delete(key);
    await invoke('store_delete', { path: this.path, key });
    return had;
  }
  async clear(): Promise<void> {
    this.entriesMap.clear();
    await invoke('store_clear', { path: this.path });
  }
  async reset(): Promise<void> {
    await this.clear();
  }
  async keys(): Promise<string[]> {
    return [...this.entriesMap.keys()];
  }
  async values(): Promise<unknown[]> {
    return [...this.entriesMap.values()];
  }
  async entries(): Promise<[string, unknown][]> {
    return [...this.entriesMap.entries()];
  }
  async length(): Promise<number> {
    return this.entriesMap.size;
  }
  async reload(): Promise<void> {
    this.entriesMap = new Map(Object.entries(await invoke<Entries>('store_reload', { path: this.path })));
  }
  /** Asks the host to write the file; it batches saves that come close together. */
  async save(): Promise<void> {
    await invoke('store_save', { path: this.path });
  }
}

export const Store = {
  async load(path: string): Promise<StoreHandle> {
    return new StoreHandle(path, await invoke<Entries>('store_load', { path }));
  },
};
