/** The page's own fetch, kept before the router replaces the global one. */
export const builtinFetch: typeof fetch = globalThis.fetch.bind(globalThis);
