// A consumer: `npm pack`, the tarball installed into a scratch folder without
// the network, and the README's first example (RTPS) run from a plain .mjs
// there; its types checked by tsc when the typescript dev dependency is installed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const packageDir = fileURLToPath(new URL('..', import.meta.url));
const tsc = join(packageDir, 'node_modules', 'typescript', 'bin', 'tsc');
const scratch = mkdtempSync(join(tmpdir(), 'psx-gte-consumer-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function run(command, args, cwd) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8' });
  if (result.error) throw result.error;
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

// The README's first example and the output it shows.
const readme = readFileSync(join(packageDir, 'README.md'), 'utf8');
const [, SCRIPT, OUTPUT] = /```js\n([\s\S]*?)```[\s\S]*?```text\n([\s\S]*?)```/.exec(readme) ?? [];

// Compiles only if the declarations give these types; each @ts-expect-error
// line must be an error, so the types cannot have decayed to any.
const TYPED = `import {
  createGte, CTRL, DATA, describeCommand, FIELDS, FLAG, flagBitName, type CommandInfo, type Gte, type Mnemonic, OP,
  type PreciseVertex, version,
} from 'psx-gte';
const gte: Gte = await createGte();
gte.writeData(DATA.VXY0, 0x00320064);
const sxy2: number = gte.readData(DATA.SXY2);
const state: Uint32Array = gte.saveState();
gte.loadState([...state]);
gte.setPreciseVertexHook((v: PreciseVertex) => { const x: number = v.screenX + v.quotient; void x; });
gte.setVertexHook(null);
const flag: 31 = CTRL.FLAG;
const bit: number = FLAG.DIV_OVERFLOW;
const text: string = version;
// @ts-expect-error no such register
void DATA.NOPE;
// @ts-expect-error register numbers are numbers
gte.readData('SXY2');
// @ts-expect-error the hook gets one vertex object
gte.setVertexHook((x: number, y: number) => x + y);
// @ts-expect-error an array-like object is not an array
gte.loadState({ length: 64 });
const info: CommandInfo = describeCommand(OP.RTPS | FIELDS.sf.mask);
const mnemonic: Mnemonic | null = info.mnemonic;
const reads: boolean = info.fields.includes('sf') && (info.dataReads & (1 << DATA.VXY0)) !== 0;
const operand: string | null = info.mx;
const name: string | null = flagBitName(31);
const rtpt: 0x30 = OP.RTPT;
// @ts-expect-error no such command
void OP.NOPE;
// @ts-expect-error fields are named by the FIELDS keys
info.fields.includes('op');
// @ts-expect-error the mnemonic may be null
info.mnemonic.length;
void [sxy2, flag, bit, text, mnemonic, reads, operand, name, rtpt];
`;

test('npm pack, install offline into a scratch folder, run the README example (RTPS) from .mjs', async (t) => {
  assert.ok(SCRIPT && OUTPUT, 'README.md starts with a js example followed by its text output');
  const packed = JSON.parse(run('npm', ['pack', '--json', '--ignore-scripts', '--pack-destination', scratch], packageDir));
  const files = packed[0].files.map((f) => f.path).sort();
  assert.deepEqual(files, [
    'LICENSE', 'README.md', 'dist/constants.d.ts', 'dist/constants.js', 'dist/psx_gte.wasm', 'package.json',
    'src/index.d.ts', 'src/index.js',
  ]);
  assert.equal(readFileSync(join(packageDir, 'LICENSE'), 'utf8'), readFileSync(join(packageDir, '..', 'LICENSE'), 'utf8'),
    'the package carries the project\'s licence as it stands');

  const app = join(scratch, 'app');
  mkdirSync(app);
  writeFileSync(join(app, 'package.json'), '{ "name": "consumer", "version": "0.0.0", "private": true }\n');
  run('npm', ['install', '--offline', '--no-audit', '--no-fund', '--cache', join(scratch, 'cache'),
    join(scratch, packed[0].filename)], app);
  writeFileSync(join(app, 'main.mjs'), SCRIPT);
  assert.equal(run(process.execPath, ['main.mjs'], app), OUTPUT);

  await t.test('the declarations type-check a TypeScript consumer', { skip: !existsSync(tsc) && 'typescript is not installed (npm install)' }, () => {
    writeFileSync(join(app, 'main.mts'), TYPED);
    run(process.execPath, [tsc, '--noEmit', '--strict', '--target', 'es2022', '--lib', 'es2022',
      '--module', 'nodenext', '--moduleResolution', 'nodenext', 'main.mts'], app);
  });
});
