import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import { READIUM_FOLDER, READIUM_SHEETS } from '../readium-files';

/**
 * Ships the Readium CSS sheets of the pinned npm package with the app, so
 * book pages get them from the app itself and never from the network.
 */
export function readiumCss(): Plugin {
  const packageFile = createRequire(import.meta.url).resolve('@readium/css/package.json');
  const sheets = join(dirname(packageFile), 'css', 'dist');
  return {
    name: 'pelio-readium-css',
    generateBundle() {
      for (const [, name] of READIUM_SHEETS) {
        this.emitFile({ type: 'asset', fileName: `${READIUM_FOLDER}/${name}`, source: readFileSync(join(sheets, name)) });
      }
    },
  };
}
