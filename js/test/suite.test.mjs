// The JSON test suite (suite/v1 of the repository) replayed through the
// package's API: every register before and after each command, the cycles,
// the vertex hook's calls, every register move, every quotient. Then the
// runner suite/README.md gives its readers, run as they would run it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gunzipSync, gzipSync } from 'node:zlib';
import { commandCycles, createGte, OP, OPCODE_MASK, unrDivide } from '../src/index.js';

const suiteDir = fileURLToPath(new URL('../../suite/v1/', import.meta.url));
const readmePath = fileURLToPath(new URL('../../suite/README.md', import.meta.url));
const skip = !existsSync(suiteDir) && `no suite at ${suiteDir} (it is in the repository, not the package)`;
const files = skip ? [] : readdirSync(suiteDir).filter((f) => f.endsWith('.json.gz')).sort();
const load = (file) => JSON.parse(gunzipSync(readFileSync(join(suiteDir, file))).toString('utf8'));

// The first difference of one case, or null.
function replayCase(gte, c, vertices) {
  if ('quotient' in c) {
    const q = unrDivide(c.n, c.d);
    return q === c.quotient ? null : `quotient ${q}`;
  }
  const compare = (values, when) => {
    for (let r = 0; r < 32; ++r) {
      if (gte.readData(r) !== values.data[r]) return `${when}: data ${r} is ${gte.readData(r)}, expected ${values.data[r]}`;
      if (gte.readCtrl(r) !== values.ctrl[r]) return `${when}: ctrl ${r} is ${gte.readCtrl(r)}, expected ${values.ctrl[r]}`;
    }
    return null;
  };
  gte.reset();
  c.initial.data.forEach((v, r) => gte.writeData(r, v));
  c.initial.ctrl.forEach((v, r) => gte.writeCtrl(r, v));
  if (c.before) {
    const why = compare(c.before, 'before');
    if (why) return why;
  }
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

test('the JSON test suite replays through the JavaScript API, every case of every file', { skip }, async (t) => {
  assert.equal(files.length, 24, 'one file per command, registers.json.gz and divider.json.gz');
  const gte = await createGte();
  const vertices = [];
  gte.setVertexHook((v) => vertices.push([v.vx, v.vy, v.vz, v.sx2, v.sy2]));
  let total = 0;
  const start = performance.now();
  for (const file of files) {
    await t.test(file, () => {
      const cases = load(file);
      const failures = [];
      for (const c of cases) {
        const why = replayCase(gte, c, vertices);
        if (why) failures.push(`${c.name}: ${why}`);
      }
      assert.deepEqual(failures.slice(0, 5), []);
      assert.ok(cases.length >= 2000, `${cases.length} cases`);
      total += cases.length;
    });
  }
  t.diagnostic(`${total} cases read, parsed and replayed in ${((performance.now() - start) / 1000).toFixed(2)} s`);
  gte.dispose();
});

// The JavaScript runner of suite/README.md, its import pointed at this
// package: it passes the suite and reports a case that differs.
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
    const paths = ['RTPT.json.gz', 'registers.json.gz'].map((f) => join(suiteDir, f));
    const passed = execFileSync(process.execPath, [runner, ...paths], { encoding: 'utf8' });
    assert.match(passed, /^4000 cases, 0 failed$/m);
    // One changed value of the first RTPT case's final registers must fail that case alone.
    const cases = load('RTPT.json.gz');
    cases[0].final.data[14] ^= 1;
    const tampered = join(dir, 'tampered.json.gz');
    writeFileSync(tampered, gzipSync(JSON.stringify(cases)));
    let failed;
    try {
      execFileSync(process.execPath, [runner, tampered], { encoding: 'utf8' });
    } catch (error) {
      failed = error;
    }
    assert.ok(failed, 'the runner exits non-zero');
    assert.match(failed.stdout, /RTPT sf=0 lm=0 #0: final data 14/);
    assert.match(failed.stdout, /^2000 cases, 1 failed$/m);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
