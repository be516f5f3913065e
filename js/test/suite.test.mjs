// The JSON test suite (suite/v2 of the repository) replayed through the
// package's API: a sample of every file (the first cases and then every
// tenth, a few hundred each): every register before and after each command,
// the cycles, the vertex hook's calls, every register move, every quotient.
// Then the runner suite/README.md gives its readers, run as they would run it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gunzipSync, gzipSync } from 'node:zlib';
import { commandCycles, createGte, OP, OPCODE_MASK, unrDivide } from '../src/index.js';

const suiteDir = fileURLToPath(new URL('../../suite/v2/', import.meta.url));
const readmePath = fileURLToPath(new URL('../../suite/README.md', import.meta.url));
const skip = !existsSync(suiteDir) && `no suite at ${suiteDir} (it is in the repository, not the package)`;
const files = skip ? [] : readdirSync(suiteDir).filter((f) => f.endsWith('.json.gz')).sort();
const load = (file) => JSON.parse(gunzipSync(readFileSync(join(suiteDir, file))).toString('utf8'));
const FIRST = 100; // then every STEP-th case
const STEP = 10;
const sample = (cases) => cases.filter((_, i) => i < FIRST || i % STEP === 0);

// The first difference of one case, or null.
function replayCase(gte, suite, c, vertices) {
  if (suite.kind === 'divider') {
    const q = unrDivide(c.n, c.d);
    return q === c.quotient ? null : `quotient ${q}`;
  }
  const words = (values) => [...values.data, ...values.ctrl];
  const compare = (values, when) => {
    const expected = words(values);
    for (let r = 0; r < 64; ++r) {
      const got = r < 32 ? gte.readData(r) : gte.readCtrl(r - 32);
      if (got !== expected[r]) return `${when}: register ${r} is ${got}, expected ${expected[r]}`;
    }
    return null;
  };
  gte.reset();
  const initial = words(c.initial);
  for (const r of suite.write_order) {
    if (r < 32) gte.writeData(r, initial[r]);
    else gte.writeCtrl(r - 32, initial[r]);
  }
  const before = compare(c.before, 'before');
  if (before) return before;
  for (const { op, reg, value } of c.operations ?? []) {
    if (op === 'write_data') gte.writeData(reg, value);
    else if (op === 'write_ctrl') gte.writeCtrl(reg, value);
    else {
      const got = op === 'read_data' ? gte.readData(reg) : gte.readCtrl(reg);
      if (got !== value) return `${op} ${reg} gives ${got}, expected ${value}`;
    }
  }
  if ('word' in c) {
    vertices.length = 0;
    gte.command(c.word);
    if (commandCycles(c.word) !== c.cycles) return `cycles ${commandCycles(c.word)}`;
    const op = c.word & OPCODE_MASK;
    if (op === OP.RTPS || op === OP.RTPT) assert.deepEqual(vertices, c.vertices, `${c.name}: vertex hook calls`);
  }
  return compare(c.final, 'final');
}

test('a sample of every file of the JSON test suite replays through the JavaScript API', { skip }, async (t) => {
  assert.equal(files.length, 25, 'a file per command, unrecognised.json.gz, registers.json.gz and divider.json.gz');
  const gte = await createGte();
  const vertices = [];
  gte.setVertexHook((v) => vertices.push([v.vx, v.vy, v.vz, v.sx2, v.sy2]));
  let total = 0;
  const start = performance.now();
  for (const file of files) {
    await t.test(file, () => {
      const suite = load(file);
      assert.equal(suite.format, 'psx-gte-suite/2');
      const cases = sample(suite.cases);
      const failures = [];
      for (const c of cases) {
        const why = replayCase(gte, suite, c, vertices);
        if (why) failures.push(`${c.name}: ${why}`);
      }
      assert.deepEqual(failures.slice(0, 5), []);
      assert.ok(cases.length >= 250, `${cases.length} cases`);
      total += cases.length;
    });
  }
  t.diagnostic(`${total} cases read, parsed and replayed in ${((performance.now() - start) / 1000).toFixed(2)} s`);
  gte.dispose();
});

// The JavaScript runner of suite/README.md, its import pointed at this
// package: over the first cases of two files, beside names.json as a runner
// finds them, it passes; a copy with one changed value fails that case alone,
// named by register and FLAG bit.
test("suite/README.md's JavaScript runner runs as written", { skip }, () => {
  const readme = readFileSync(readmePath, 'utf8');
  const block = readme.match(/```js\n([\s\S]*?)```/);
  assert.ok(block, 'a ```js block in suite/README.md');
  const source = block[1].replace("from 'psx-gte'", `from '${pathToFileURL(fileURLToPath(new URL('../src/index.js', import.meta.url)))}'`);
  assert.notEqual(source, block[1], "the runner imports 'psx-gte'");
  const dir = mkdtempSync(join(tmpdir(), 'suite-runner-'));
  try {
    const runner = join(dir, 'runner.mjs');
    writeFileSync(runner, source);
    copyFileSync(join(suiteDir, 'names.json'), join(dir, 'names.json'));
    const write = (name, suite) => {
      writeFileSync(join(dir, name), gzipSync(JSON.stringify(suite)));
      return join(dir, name);
    };
    const first = (name) => ({ ...load(name), cases: load(name).cases.slice(0, 300) });
    const paths = [write('RTPT.json.gz', first('RTPT.json.gz')), write('registers.json.gz', first('registers.json.gz'))];
    const passed = execFileSync(process.execPath, [runner, ...paths], { encoding: 'utf8' });
    assert.equal(passed, '600 cases, 0 failed\n');
    // SY2 and FLAG's SY2_SAT changed in the first RTPT case's final registers.
    const changed = first('RTPT.json.gz');
    changed.cases[0].final.data[14] = (changed.cases[0].final.data[14] ^ 0x10000) >>> 0;
    changed.cases[0].final.ctrl[31] = (changed.cases[0].final.ctrl[31] ^ 0x2000) >>> 0;
    let failed;
    try {
      execFileSync(process.execPath, [runner, write('changed.json.gz', changed)], { encoding: 'utf8' });
    } catch (error) {
      failed = error;
    }
    assert.ok(failed, 'the runner exits non-zero');
    const lines = failed.stdout.trimEnd().split('\n');
    assert.equal(lines.length, 2, failed.stdout);
    assert.match(lines[0], /^changed\.json\.gz: RTPT sf=0 lm=0 #0: final: SXY2 0x[0-9a-f]{8}, expected 0x[0-9a-f]{8}; final: FLAG 0x[0-9a-f]{8}, expected 0x[0-9a-f]{8} \((set: SY2_SAT; not set: -|set: -; not set: SY2_SAT)\)$/);
    assert.equal(lines[1], '300 cases, 1 failed');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
