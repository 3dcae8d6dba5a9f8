import type { Plugin } from 'vite';

const SANDBOXED_MODULES = /\/node_modules\/foliate-js\/(paginator|fixed-layout)\.js$/;
const LIBRARY_SANDBOX = `'allow-same-origin allow-scripts'`;
const OUR_SANDBOX = `'allow-same-origin'`;

/**
 * foliate-js gives its content frames `allow-same-origin allow-scripts`.
 * A book's documents are served from our own origin, and the host's message
 * handler is reachable from any frame that can run script, so a book must
 * never run any: the frames keep `allow-same-origin` only (the page still
 * reads their DOM; the host relays the input such frames do not deliver).
 * The build fails if the library stops matching, rather than quietly
 * shipping the library's sandbox.
 */
export function foliateSandbox(): Plugin {
  return {
    name: 'pelio-foliate-sandbox',
    enforce: 'pre',
    transform(code, id) {
      if (!SANDBOXED_MODULES.test(id.split('?')[0] ?? '')) return null;
      if (!code.includes(LIBRARY_SANDBOX)) this.error(`foliate-js frame sandbox not found in ${id}`);
      return { code: code.replaceAll(LIBRARY_SANDBOX, OUR_SANDBOX), map: null };
    },
  };
}
