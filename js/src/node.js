// psx-gte under Node: the module is read from ../dist/psx_gte.wasm beside this
// file, or from the wasm option; file: URLs and absolute paths are read from
// the file system, other URLs fetched. A module-level function called before
// createGte() or load() reads the default file then and there.
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { isAbsolute } from 'node:path';
import { pathToFileURL } from 'node:url';
import { entry, fetchWasm } from './core.js';

export * from './public.js';

function open(source, where) {
  let url;
  if (typeof source === 'string' && isAbsolute(source)) url = pathToFileURL(source);
  else if (URL.canParse(source)) url = new URL(source);
  else throw new TypeError(`${where}: wasm ${JSON.stringify(source)} is neither a URL nor an absolute path`);
  return url.protocol === 'file:' ? readFile(url) : fetchWasm(url);
}

// Its default module is a file, so the module-level functions may also load it at once.
export const { createGte, load } = entry({
  defaultWasm: () => new URL('../dist/psx_gte.wasm', import.meta.url),
  open,
  openSync: (url) => readFileSync(url),
});
