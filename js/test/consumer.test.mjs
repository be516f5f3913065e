// A consumer: `npm pack`, the tarball installed into a scratch folder without
// the network, and the README's examples run from there under import and
// require() and as an esbuild bundle for Node; its types checked by tsc.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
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
    'dist/psx_gte.wasm.base64.js', 'package.json', 'src/commonjs.cjs', 'src/core.js', 'src/index.cjs', 'src/index.d.cts',
    'src/index.d.ts', 'src/index.js', 'src/inline.cjs', 'src/inline.js', 'src/node.js', 'src/psx_gte.wasm.d.cts', 'src/public.js',
  ]);
  assert.equal(readFileSync(join(packageDir, 'LICENSE'), 'utf8'), readFileSync(join(packageDir, '..', 'LICENSE'), 'utf8'),
    'the package carries the project\'s licence as it stands');
});

test('the README\'s examples print what it says: import, a save state, require() and an esbuild bundle for Node', () => {
  assert.ok(FIRST_EXAMPLE && FIRST_OUTPUT, 'README.md starts with a js example followed by its text output');
  writeFileSync(join(app, 'main.mjs'), FIRST_EXAMPLE);
  assert.equal(run(process.execPath, ['main.mjs'], app), FIRST_OUTPUT);

  paste(app, 'save-state save.mjs');
  assert.equal(run(process.execPath, ['save.mjs'], app), recipes.get('save-state save.mjs').output);

  const cjs = recipes.get('cjs main.cjs');
  paste(app, 'cjs main.cjs');
  assert.equal(run(process.execPath, ['main.cjs'], app), cjs.output);
  writeFileSync(join(app, 'inline.cjs'), cjs.code.replace("require('psx-gte')", "require('psx-gte/inline')"));
  assert.equal(run(process.execPath, ['inline.cjs'], app), cjs.output, 'psx-gte/inline under require()');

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

// How TypeScript projects resolve the package: [label, tsc options, consumers (test/types/)].
const RESOLUTIONS = [
  ['import and require() (nodenext)', ['--module', 'nodenext', '--moduleResolution', 'nodenext', '--lib', 'es2022,esnext.disposable'],
    ['consumer.mts', 'consumer.cts']],
  // The declarations themselves were checked above: these two check their use only (skipLibCheck), which is quicker.
  ['import with the DOM\'s types', ['--module', 'nodenext', '--moduleResolution', 'nodenext', '--lib', 'es2022,dom,esnext.disposable',
    '--skipLibCheck'], ['consumer.mts']],
  ['the old resolution (node10), which reads no exports', ['--module', 'commonjs', '--moduleResolution', 'node10', '--esModuleInterop',
    '--lib', 'es2022', '--skipLibCheck'], ['consumer-node10.ts']],
];

test('tsc --strict checks TypeScript consumers of each entry under each resolution, mistakes included', { skip: !existsSync(bin('tsc')) && 'typescript is not installed (npm install)' }, async () => {
  const tsc = join(packageDir, 'node_modules', 'typescript', 'bin', 'tsc');
  // Side by side: each run is a few seconds of one core.
  const runs = RESOLUTIONS.map(async ([label, options, files]) => {
    for (const file of files) copyFileSync(join(packageDir, 'test', 'types', file), join(app, file));
    const args = [tsc, '--noEmit', '--strict', '--target', 'es2022', ...options, ...files];
    const { status, output } = await new Promise((resolve) => execFile(process.execPath, args, { cwd: app },
      (error, stdout, stderr) => resolve({ status: error?.code ?? 0, output: stdout + stderr })));
    assert.equal(status, 0, `${label}: tsc ${args.slice(1).join(' ')}\n${output}`);
  });
  await Promise.all(runs);
});
