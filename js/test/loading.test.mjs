// Where the module comes from: every source createGte's wasm option takes,
// each in a fresh Node process (the module is loaded once per process), the
// errors for what it does not take, and a failed load followed by a good one.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const node = new URL('../src/node.js', import.meta.url).href;
const browser = new URL('../src/index.js', import.meta.url).href;
const wasmUrl = new URL('../dist/psx_gte.wasm', import.meta.url);
const wasmPath = fileURLToPath(wasmUrl);

// Runs a module body with createGte, load, disassemble, DATA and `bytes` (the
// .wasm's) in scope; what it prints.
function script(body, entry = node) {
  const source = `import { createGte, load, disassemble, DATA } from ${JSON.stringify(entry)};
import { readFileSync } from 'node:fs';
const bytes = readFileSync(${JSON.stringify(wasmPath)});
${body}`;
  const result = spawnSync(process.execPath, ['--input-type=module', '-e', source], { encoding: 'utf8' });
  assert.equal(result.status, 0, `${body}\n${result.stderr}`);
  return result.stdout.trim();
}

// Loads, then runs RTPS on a default coprocessor and counts leading zeros: what every source must give.
const WORKS = `const gte = await createGte(OPTIONS);
gte.writeData(DATA.LZCS, 0x00ffffff);
console.log(disassemble(0x80001), gte.readData(DATA.LZCR));`;
const EXPECTED = 'RTPS sf=1 lm=0 8';

test('each source of the module gives the same module', () => {
  const sources = [
    ['the default file', '{}'],
    ['a file: URL', `{ wasm: new URL(${JSON.stringify(wasmUrl.href)}) }`],
    ['a file: URL as a string', `{ wasm: ${JSON.stringify(wasmUrl.href)} }`],
    ['an absolute path', `{ wasm: ${JSON.stringify(wasmPath)} }`],
    ['a Buffer', '{ wasm: bytes }'],
    ['an ArrayBuffer', '{ wasm: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) }'],
    ['a WebAssembly.Module', '{ wasm: new WebAssembly.Module(bytes) }'],
    ['a Response served as application/wasm', "{ wasm: new Response(bytes, { headers: { 'Content-Type': 'application/wasm' } }) }"],
    ['a promise of a Response of another type', '{ wasm: Promise.resolve(new Response(bytes)) }'],
  ];
  for (const [label, options] of sources) assert.equal(script(WORKS.replace('OPTIONS', options)), EXPECTED, label);
  assert.equal(script(WORKS.replace('OPTIONS', ''), browser), EXPECTED, 'the browser entry reads file: URLs where fs is at hand');
});

test('a source that is none, a failed load, a second source: clear errors', () => {
  const errors = script(`const report = async (call) => { try { await call(); console.log('no error'); } catch (e) { console.log(e.constructor.name + ': ' + e.message); } };
await report(() => createGte({ wasm: 5 }));
await report(() => createGte({ wasm: 'psx_gte.wasm' }));
await report(() => load('psx_gte.wasm'));
await report(() => createGte({ wsam: bytes }));
await report(() => createGte({ wasm: new Response('missing', { status: 404 }) }));
await report(() => createGte({ wasm: new Response('<!doctype html>\\n<html>', { headers: { 'Content-Type': 'text/html' } }) }));
await report(() => createGte({ wasm: new Uint8Array(8) }));
await report(() => createGte({ wasm: bytes }));
await report(() => load({ wasm: bytes }));
await report(() => load({ wasm: new WebAssembly.Module(bytes) }));
await report(() => load());
console.log(disassemble(1));`);
  assert.deepEqual(errors.split('\n'), [
    'TypeError: createGte: wasm must be a URL, a string, a Response or a promise of one, bytes (an ArrayBuffer or a typed array) or a WebAssembly.Module, got 5',
    'TypeError: createGte: wasm "psx_gte.wasm" is neither a URL nor an absolute path',
    'TypeError: load: options must be an object, got "psx_gte.wasm"',
    'TypeError: createGte: unknown option "wsam"; the options are: wasm',
    'Error: psx-gte: cannot load the WebAssembly module from a Response: HTTP 404',
    'Error: psx-gte: no WebAssembly module at a Response: it is served as text/html and starts "<!doctype html>", a page in place ' +
      'of the file? (Vite\'s dev server needs optimizeDeps.exclude: [\'psx-gte\']: see the package\'s README, "Vite")',
    'CompileError: WebAssembly.instantiate(): expected magic word 00 61 73 6d, found 00 00 00 00 @+0',
    'no error', // after the failures above, a good one
    'no error', // the same source again
    'Error: load: the module is already loaded from another source; only the first load reads the wasm option',
    'no error', // no source: the one loaded
    'RTPS sf=0 lm=0',
  ]);
});

test('a module-level function before any load: Node\'s entry reads the default file then, the browser\'s says to load', () => {
  const early = `try { console.log(disassemble(1)); } catch (e) { console.log(e.message); }
try { await load({ wasm: bytes }); console.log('loaded'); } catch (e) { console.log(e.message); }`;
  assert.deepEqual(script(early).split('\n'), [
    'RTPS sf=0 lm=0',
    'load: the module is already loaded from another source; only the first load reads the wasm option',
  ]);
  assert.deepEqual(script(early, browser).split('\n'), [
    'disassemble: the WebAssembly module is not loaded yet: await createGte() or load() first',
    'loaded',
  ]);
});

test('Symbol.dispose disposes', () => {
  assert.equal(script(`const gte = await createGte();
gte[Symbol.dispose]();
try { gte.readData(0); } catch (e) { console.log(e.message); }
gte[Symbol.dispose]();`), 'readData: this coprocessor has been disposed');
});
