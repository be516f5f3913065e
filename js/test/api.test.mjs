// The JavaScript API around the module: hooks per object, save states,
// register numbers and values, the module-level functions and constants.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  createGte, commandCycles, controlRegisterName, CTRL, DATA, dataRegisterName, disassemble, FLAG, OP,
  unrDivide, version,
  load,
} from '../src/node.js';
import { words } from './seeded.mjs';

await load();

const RTPS = 0x80001; // sf=1
const RTPT = 0x80030; // sf=1

const sxy = (x, y) => (((y & 0xffff) << 16) | (x & 0xffff)) >>> 0;

// Identity rotation, H = 1000 and the screen offset (OFX, OFY) in 16.16.
async function projector(ofx, ofy = 0) {
  const g = await createGte();
  for (const r of [CTRL.RT11RT12, CTRL.RT22RT23, CTRL.RT33]) g.writeCtrl(r, 0x1000);
  g.writeCtrl(CTRL.H, 1000);
  g.writeCtrl(CTRL.OFX, ofx);
  g.writeCtrl(CTRL.OFY, ofy);
  return g;
}

// Offsets (1, 2), and three vertices of which V1 overflows the divider (H >= 2 * SZ3).
async function rtptExample() {
  const g = await projector(0x10000, 0x20000);
  g.writeCtrl(CTRL.DQA, 0x100);
  g.writeCtrl(CTRL.DQB, 0x800000);
  const vertices = [[100, 50, 1000], [10, 20, 500], [-10, -20, 2000]];
  for (const [n, [x, y, z]] of vertices.entries()) {
    g.writeData(DATA.VXY0 + 2 * n, sxy(x, y));
    g.writeData(DATA.VZ0 + 2 * n, z);
  }
  return g;
}

test('RTPT calls both hooks per vertex, in order, with the C hooks\' fields', async () => {
  const g = await rtptExample();
  const calls = [];
  g.setVertexHook((v) => calls.push(['plain', v]));
  g.setPreciseVertexHook((v) => calls.push(['precise', v]));
  g.command(RTPT);

  const plain = (vx, vy, vz, sx2, sy2) => ['plain', { vx, vy, vz, sx2, sy2 }];
  const precise = (vertex, vx, vy, vz, screenX, screenY, z, quotient, sx2, sy2, sz3) =>
    ['precise', { vertex, vx, vy, vz, screenX, screenY, z, quotient, sx2, sy2, sz3 }];
  assert.deepEqual(calls, [
    plain(100, 50, 1000, 101, 52),
    precise(0, 100, 50, 1000, 100 * 0x10000 + 0x10000, 50 * 0x10000 + 0x20000, 1000, 0x10000, 101, 52, 1000),
    plain(10, 20, 500, 20, 41),
    precise(1, 10, 20, 500, 10 * 0x1ffff + 0x10000, 20 * 0x1ffff + 0x20000, 500, 0x1ffff, 20, 41, 500),
    plain(-10, -20, 2000, -4, -8),
    precise(2, -10, -20, 2000, -10 * 0x8000 + 0x10000, -20 * 0x8000 + 0x20000, 2000, 0x8000, -4, -8, 2000),
  ]);
  assert.equal(g.readData(DATA.SXY0), sxy(101, 52));
  assert.equal(g.readData(DATA.SXY2), sxy(-4, -8));
  assert.equal(g.readCtrl(CTRL.FLAG), 0x80020000, 'V1 overflows the division');

  const unhooked = await rtptExample();
  unhooked.command(RTPT);
  assert.deepEqual(g.saveState(), unhooked.saveState(), 'the hooks change no register');
});

test('the precise hook gets screen sums outside 32 bits exactly', async () => {
  const g = await projector(0xa00000);
  g.writeData(DATA.VXY0, 30000);
  g.writeData(DATA.VZ0, 100);
  g.writeCtrl(CTRL.TRX, -0x8000); // a negative row sum: its sign reaches the high half
  const seen = [];
  g.setPreciseVertexHook((v) => seen.push(v));
  g.command(RTPS);
  assert.equal(seen.length, 1);
  assert.equal(seen[0].screenX, (30000 - 0x8000) * 0x1ffff + 0xa00000);
  g.writeCtrl(CTRL.TRX, 0);
  g.command(RTPS);
  assert.equal(seen[1].screenX, 30000 * 0x1ffff + 0xa00000);
  assert.ok(seen[1].screenX > 2 ** 31, 'outside int32, unwrapped');
  assert.equal(seen[1].sx2, 0x3ff);
});

test('two objects with different hooks never get each other\'s vertices, even nested', async () => {
  const a = await rtptExample();
  const b = await createGte();
  const c = await rtptExample(); // no hooks
  b.loadState(a.saveState());
  b.writeData(DATA.VXY0, sxy(7, 8));
  const seenA = [];
  const seenB = [];
  a.setVertexHook((v) => {
    seenA.push(v.vx);
    if (seenA.length === 2) {
      b.command(RTPS); // RTPS on b from inside a's command
      c.command(RTPT); // and RTPT on an object without hooks
    }
  });
  b.setVertexHook((v) => seenB.push(v.vx));
  b.setPreciseVertexHook((v) => seenB.push(`precise ${v.vx}`));
  a.command(RTPT);
  assert.deepEqual(seenA, [100, 10, -10]);
  assert.deepEqual(seenB, [7, 'precise 7']);
  b.command(RTPT);
  assert.deepEqual(seenA, [100, 10, -10]);
  assert.deepEqual(seenB, [7, 'precise 7', 7, 'precise 7', 10, 'precise 10', -10, 'precise -10']);

  b.setVertexHook(null);
  b.setPreciseVertexHook(null);
  b.command(RTPT);
  assert.equal(seenB.length, 8, 'cleared hooks are not called');
});

test('a hook that throws ends the command with its error and leaves no hook installed', async () => {
  const a = await rtptExample();
  const other = await rtptExample();
  const seen = [];
  a.setVertexHook((v) => {
    seen.push(v.vx);
    if (v.vx === 10) throw new Error('from the hook');
  });
  assert.throws(() => a.command(RTPT), /from the hook/);
  assert.deepEqual(seen, [100, 10]);
  other.command(RTPT); // no hook of `a` may see these
  assert.deepEqual(seen, [100, 10]);
  a.setVertexHook((v) => seen.push(v.vx));
  a.command(RTPS);
  assert.equal(seen.length, 3);
  assert.throws(() => {
    a.setVertexHook(() => a.dispose());
    a.command(RTPS);
  }, /dispose: a command of this coprocessor is still running/);
  a.setVertexHook(null);
  a.command(RTPS);
});

test('after a nested command\'s hook throws, the outer command\'s hooks still reach their object', async () => {
  const a = await rtptExample();
  const b = await rtptExample();
  const seen = [];
  b.setVertexHook(() => { throw new Error('from b'); });
  a.setVertexHook((v) => {
    seen.push(`a ${v.vx}`);
    if (v.vx === 100) assert.throws(() => b.command(RTPT), /from b/);
    if (v.vx === 10) a.setVertexHook(null); // cleared: not called for the last vertex
  });
  a.setPreciseVertexHook((v) => {
    seen.push(`a precise ${v.vx}`);
    b.setPreciseVertexHook((w) => seen.push(`b precise ${w.vx}`)); // b's next command only
  });
  a.command(RTPT);
  assert.deepEqual(seen, ['a 100', 'a precise 100', 'a 10', 'a precise 10', 'a precise -10']);
  b.setVertexHook(null);
  b.command(RTPS);
  assert.deepEqual(seen.slice(5), ['b precise 100']);
});

test('saveState and loadState round-trip the 64 stored words verbatim', async () => {
  const a = await rtptExample();
  a.command(RTPT);
  const saved = a.saveState();
  assert.ok(saved instanceof Uint32Array);
  assert.equal(saved.length, 64);
  assert.equal(saved[DATA.SXY0], sxy(101, 52));
  assert.equal(saved[32 + CTRL.FLAG], 0x80020000);

  // Words that no register write could leave: FLAG with bit 31 alone, IR1 outside 16 bits.
  const words = Uint32Array.from({ length: 64 }, (_, i) => (Math.imul(i + 1, 0x9e3779b9) >>> 0));
  words[32 + CTRL.FLAG] = 0x80000000;
  const b = await createGte();
  b.loadState(words);
  assert.deepEqual(b.saveState(), words);
  assert.equal(b.readCtrl(CTRL.FLAG), 0x80000000);

  b.loadState(Array.from(saved, (w) => w | 0)); // signed words load the same
  assert.deepEqual(b.saveState(), saved);
  a.command(0x0012e012); // MVMVA, then the same on the copy
  b.command(0x0012e012);
  assert.deepEqual(b.saveState(), a.saveState());

  const copy = a.saveState();
  copy[0] = 12345;
  assert.notEqual(a.saveState()[0], 12345, 'saveState returns a copy');
});

// Random moves, commands and reads, the same for any object given the same seed: what
// every register read after each step.
function session(g, seed) {
  const next = words(seed);
  const reads = [];
  for (let step = 0; step < 40; ++step) {
    const r = next() % 32;
    const word = next();
    const kind = next() % 5;
    if (kind === 0) g.writeData(r, word);
    else if (kind === 1) g.writeCtrl(r, word);
    else if (kind === 2) g.command((word & ~0x3f) | Object.values(OP)[r % Object.keys(OP).length]);
    for (let i = 0; i < 32; ++i) reads.push(g.readData(i), g.readCtrl(i));
  }
  return reads;
}

test('fromWords(toWords()) goes on as the original: every later read and command', async () => {
  const [original, restored, rebuilt] = [await createGte(), await createGte(), await createGte()];
  const next = words(41);
  let rebuiltDiffers = 0;
  for (let seed = 0; seed < 200; ++seed) {
    original.fromWords(Uint32Array.from({ length: 64 }, next));
    session(original, 1000 + seed); // a history of moves and commands
    const saved = original.toWords();
    assert.equal(restored.fromWords(saved), restored, 'fromWords returns the object');
    assert.deepEqual(restored.toWords(), saved);
    // What a restore through the registers' reads would give instead.
    rebuilt.reset();
    for (let i = 0; i < 32; ++i) {
      rebuilt.writeData(i, original.readData(i));
      rebuilt.writeCtrl(i, original.readCtrl(i));
    }
    const expected = session(original, seed);
    assert.deepEqual(session(restored, seed), expected, `seed ${seed}`);
    assert.deepEqual(restored.toWords(), original.toWords(), `seed ${seed}`);
    const rebuiltReads = session(rebuilt, seed);
    if (rebuiltReads.some((v, i) => v !== expected[i])) rebuiltDiffers += 1;
  }
  assert.ok(rebuiltDiffers > 0, 'a restore through the reads went unnoticed');
  // saveState and loadState are the same words under their earlier names.
  assert.deepEqual(original.saveState(), original.toWords());
  restored.loadState(new Uint32Array(64).fill(7));
  assert.deepEqual(restored.toWords(), new Uint32Array(64).fill(7));
});

test('objects are independent; reset clears only its own record', async () => {
  const a = await createGte();
  const b = await createGte();
  a.writeData(DATA.MAC0, 0xdeadbeef);
  b.writeData(DATA.MAC0, 7);
  assert.equal(a.readData(DATA.MAC0), 0xdeadbeef);
  a.reset();
  assert.deepEqual(a.saveState(), new Uint32Array(64));
  assert.equal(b.readData(DATA.MAC0), 7);
  a.dispose();
  const c = await createGte(); // may reuse a's record: it starts at 0 all the same
  assert.deepEqual(c.saveState(), new Uint32Array(64));
});

test('values in either 32-bit view', async () => {
  const g = await createGte();
  g.writeData(DATA.MAC0, -1);
  assert.equal(g.readData(DATA.MAC0), 0xffffffff, 'reads are unsigned');
  g.writeData(DATA.MAC0, 0xffffffff);
  assert.equal(g.readData(DATA.MAC0), 0xffffffff);
  g.writeData(DATA.MAC0, -(2 ** 31));
  assert.equal(g.readData(DATA.MAC0), 0x80000000);
  g.writeCtrl(CTRL.FLAG, FLAG.MAC1_POS);
  assert.equal(g.readCtrl(CTRL.FLAG), (FLAG.MAC1_POS | FLAG.ERROR) >>> 0);
  g.writeData(DATA.IR1, 0xffff8000);
  assert.equal(g.readData(DATA.IR1), 0xffff8000, 'IR1 reads sign-extended');
});

test('register numbers: 32 of each kind, frozen, named', () => {
  assert.deepEqual(Object.values(DATA), [...Array(32).keys()]);
  assert.deepEqual(Object.values(CTRL), [...Array(32).keys()]);
  assert.deepEqual([DATA.VXY0, DATA.SXY2, DATA.LZCR, CTRL.RT11RT12, CTRL.H, CTRL.FLAG], [0, 14, 31, 0, 26, 31]);
  assert.equal(dataRegisterName(DATA.SXY2), 'SXY2');
  assert.equal(controlRegisterName(31), 'FLAG');
  assert.ok(Object.isFrozen(DATA) && Object.isFrozen(CTRL) && Object.isFrozen(FLAG));
});

test('a FLAG write sets the summary bit exactly for the bits of FLAG.ERROR_MASK', async () => {
  const g = await createGte();
  const bits = Object.entries(FLAG).filter(([name]) => !/MASK|^ERROR$/.test(name));
  assert.equal(bits.length, 19);
  for (const [name, bit] of bits) {
    g.writeCtrl(CTRL.FLAG, bit);
    const summary = (bit & FLAG.ERROR_MASK) !== 0 ? FLAG.ERROR : 0;
    assert.equal(g.readCtrl(CTRL.FLAG), (bit | summary) >>> 0, name);
  }
  g.writeCtrl(CTRL.FLAG, 0xffffffff);
  assert.equal(g.readCtrl(CTRL.FLAG), (FLAG.WRITE_MASK | FLAG.ERROR) >>> 0);
});

test('module-level functions: cycles, disassembly, division, version', () => {
  const cases = [
    [RTPS, 15, 'RTPS sf=1 lm=0'],
    [RTPT | 0x400, 23, 'RTPT sf=1 lm=1'],
    [0x16, 44, 'NCDT sf=0 lm=0'],
    [0x06, 8, 'NCLIP'],
    [0x480012, 8, 'MVMVA sf=1 lm=0 mx=RT v=V0 cv=TR'],
    [0xfffffffe | 0x3e, 5, 'GPL sf=1 lm=1'],
    [0x3c, 0, 'UNRECOGNISED op=0x3c'],
  ];
  for (const [word, cycles, text] of cases) {
    assert.equal(commandCycles(word), cycles, text);
    assert.equal(commandCycles(word | 0), cycles, `${text}, signed word`);
    assert.equal(disassemble(word), text);
  }
  assert.equal(unrDivide(1000, 1000), 0x10000);
  assert.equal(unrDivide(1, 0), 0x1ffff);
  assert.equal(unrDivide(2000, 1000), 0x1ffff);
  assert.equal(unrDivide(-1, -1), unrDivide(0xffffffff, 0xffffffff));
  assert.ok(unrDivide(0xffffffff, 0xffffffff) > 0x8000);
  assert.match(version, /^\d+\.\d+\.\d+$/);
});
