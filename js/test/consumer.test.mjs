// A consumer: `npm pack`, the tarball installed into a scratch folder without
// the network, and the README's examples run from there under import and
// require() and as an esbuild bundle for Node; its types checked by tsc.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bin, FIRST_EXAMPLE, FIRST_OUTPUT, installPacked, packageDir, paste, recipes, run } from './packed.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'psx-gte-consumer-'));
after(() => rmSync(scratch, { recursive: true, force: true }));
let app;
let files;
before(() => ({ app, files } = installPacked(scratch)));

test('the tarball holds the entries, the module and the licence', () => {
  assert.deepEqual(files, [
    'LICENSE', 'README.md', 'dist/constants.cjs', 'dist/constants.d.cts', 'dist/constants.js', 'dist/psx_gte.wasm',
    'dist/psx_gte.wasm.base64.js', 'package.json', 'src/core.js', 'src/index.cjs', 'src/index.d.cts', 'src/index.d.ts',
    'src/index.js', 'src/inline.js', 'src/node.js', 'src/public.js',
  ]);
  assert.equal(readFileSync(join(packageDir, 'LICENSE'), 'utf8'), readFileSync(join(packageDir, '..', 'LICENSE'), 'utf8'),
    'the package carries the project\'s licence as it stands');
});

test('the README\'s examples print what it says: import, require() and an esbuild bundle for Node', () => {
  assert.ok(FIRST_EXAMPLE && FIRST_OUTPUT, 'README.md starts with a js example followed by its text output');
  writeFileSync(join(app, 'main.mjs'), FIRST_EXAMPLE);
  assert.equal(run(process.execPath, ['main.mjs'], app), FIRST_OUTPUT);

  const cjs = recipes.get('cjs main.cjs');
  paste(app, 'cjs main.cjs');
  assert.equal(run(process.execPath, ['main.cjs'], app), cjs.output);

  // The first example with the module inlined, bundled into one file for Node and run from elsewhere.
  writeFileSync(join(app, 'inline.mjs'), FIRST_EXAMPLE.replace("from 'psx-gte'", "from 'psx-gte/inline'"));
  run(bin('esbuild'), ['inline.mjs', '--bundle', '--platform=node', '--format=esm', '--outfile=out/bundle.mjs'], app);
  copyFileSync(join(app, 'out', 'bundle.mjs'), join(scratch, 'bundle.mjs'));
  assert.equal(run(process.execPath, ['bundle.mjs'], scratch), FIRST_OUTPUT);
});

test('a function called before the module is loaded: at once under import, a clear error under require()', () => {
  const message = /^disassemble: the WebAssembly module is not loaded yet: await createGte\(\) or load\(\) first$/m;
  writeFileSync(join(app, 'early.mjs'), "import { disassemble } from 'psx-gte';\ntry { console.log(disassemble(1)); } catch (e) { console.log(e.message); }\n");
  writeFileSync(join(app, 'early.cjs'), "const { disassemble } = require('psx-gte');\ntry { console.log(disassemble(1)); } catch (e) { console.log(e.message); }\n");
  assert.equal(run(process.execPath, ['early.mjs'], app), 'RTPS sf=0 lm=0\n');
  assert.match(run(process.execPath, ['early.cjs'], app), message);
});

test('tsc --strict checks TypeScript consumers under import and require(), mistakes included', { skip: !existsSync(bin('tsc')) && 'typescript is not installed (npm install)' }, () => {
  for (const file of ['consumer.mts', 'consumer.cts']) copyFileSync(join(packageDir, 'test', 'types', file), join(app, file));
  run(process.execPath, [join(packageDir, 'node_modules', 'typescript', 'bin', 'tsc'), '--noEmit', '--strict', '--target', 'es2022',
    '--lib', 'es2022,esnext.disposable', '--module', 'nodenext', '--moduleResolution', 'nodenext', 'consumer.mts', 'consumer.cts'], app);
});
