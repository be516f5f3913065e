// psx-gte for browsers, workers and bundlers: the module comes from
// ../dist/psx_gte.wasm beside this file, or from the wasm option. Nothing here
// imports a file system; under Node, node.js is the entry.
import { entry, fetchWasm } from './core.js';

export * from './public.js';

// A file: URL is read with the host's own fs where it has one (a runtime like
// Node importing this file by path), through no import a bundler would follow.
function open(url) {
  const fs = String(url).startsWith('file:') ? globalThis.process?.getBuiltinModule?.('fs') : undefined;
  return fs !== undefined ? fs.promises.readFile(new URL(url)) : fetchWasm(url);
}

export const { createGte, load } = entry({ defaultWasm: () => new URL('../dist/psx_gte.wasm', import.meta.url), open });
