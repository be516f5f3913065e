// Bad input: every argument that is not what the API takes throws a TypeError
// or RangeError naming it, nothing is coerced, and a disposed object throws.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  commandCycles, controlRegisterName, createGte, DATA, dataRegisterName, describeCommand, disassemble, flagBitName, OP,
  unrDivide, load,
} from '../src/node.js';

await load();

let coerced = 0;
const sneaky = { valueOf() { coerced += 1; return 1; }, toString() { coerced += 1; return '1'; } };

// Values that are not integers: TypeError. Integers outside the argument's range: RangeError.
const NOT_INTEGERS = [1.5, NaN, Infinity, -Infinity, '1', 1n, null, undefined, true, sneaky, [1], Symbol('x')];

// What each kind of argument takes: its range as the message gives it, integers
// just outside and far outside it, and the integers at its ends (and -0).
const RANGES = {
  word: { text: '-2147483648..4294967295', outside: [2 ** 32, -(2 ** 31) - 1, 2 ** 53, -(2 ** 60)], ends: [-(2 ** 31), 2 ** 32 - 1, -0] },
  // No wrap-around as the C functions have: 64 or 2^32 would reach VXY0, -1 LZCR.
  reg: { text: '0..31', outside: [32, -1, 64, DATA.SXY2 + 32, 2 ** 32, 1e20, -(2 ** 31)], ends: [0, 31, -0] },
};

// Every call taking a value or register number: [label, call(gte, bad), argument name, its range]
const CALLS = [
  ['readData reg', (g, x) => g.readData(x), 'reg', RANGES.reg],
  ['writeData reg', (g, x) => g.writeData(x, 0), 'reg', RANGES.reg],
  ['writeData value', (g, x) => g.writeData(0, x), 'value', RANGES.word],
  ['readCtrl reg', (g, x) => g.readCtrl(x), 'reg', RANGES.reg],
  ['writeCtrl reg', (g, x) => g.writeCtrl(x, 0), 'reg', RANGES.reg],
  ['writeCtrl value', (g, x) => g.writeCtrl(0, x), 'value', RANGES.word],
  ['command word', (g, x) => g.command(x), 'word', RANGES.word],
  ['commandCycles word', (g, x) => commandCycles(x), 'word', RANGES.word],
  ['disassemble word', (g, x) => disassemble(x), 'word', RANGES.word],
  ['describeCommand word', (g, x) => describeCommand(x), 'word', RANGES.word],
  ['flagBitName bit', (g, x) => flagBitName(x), 'bit', RANGES.word],
  ['unrDivide n', (g, x) => unrDivide(x, 1), 'n', RANGES.word],
  ['unrDivide d', (g, x) => unrDivide(1, x), 'd', RANGES.word],
  ['dataRegisterName reg', (g, x) => dataRegisterName(x), 'reg', RANGES.reg],
  ['controlRegisterName reg', (g, x) => controlRegisterName(x), 'reg', RANGES.reg],
];

function describe(x) {
  return typeof x === 'symbol' || typeof x === 'bigint' || x === sneaky ? typeof x : JSON.stringify(x) ?? String(x);
}

test('non-integers throw a TypeError naming the argument; nothing is coerced or written', async () => {
  const g = await createGte();
  for (const [label, call, name] of CALLS) {
    const method = label.split(' ')[0];
    for (const bad of NOT_INTEGERS) {
      const before = g.saveState();
      assert.throws(() => call(g, bad), (e) => e instanceof TypeError
        && e.message.startsWith(`${method}: ${name} must be an integer`), `${label} ${describe(bad)}`);
      assert.deepEqual(g.saveState(), before);
    }
  }
  assert.equal(coerced, 0, 'valueOf and toString never called');
});

test('integers outside the range (words -2^31 .. 2^32-1, registers 0..31) throw a RangeError naming the argument', async () => {
  const g = await createGte();
  g.loadState(Uint32Array.from({ length: 64 }, (_, i) => i * 0x01010101));
  for (const [label, call, name, range] of CALLS) {
    const method = label.split(' ')[0];
    for (const big of range.outside) {
      const before = g.saveState();
      assert.throws(() => call(g, big), (e) => e instanceof RangeError
        && e.message === `${method}: ${name} must be in ${range.text}, got ${big}`, `${label} ${big}`);
      assert.deepEqual(g.saveState(), before, `${label} ${big}: nothing written`);
    }
    for (const end of range.ends) call(g, end); // both ends are taken
  }
});

test('loadState and fromWords take 64 words in an array or typed array, checked before anything is stored', async () => {
  const g = await createGte();
  g.writeData(0, 0x1234);
  const before = g.saveState();
  const words = Array(64).fill(0);
  const cases = [
    [undefined, TypeError, /^loadState: words must be an array or typed array of 64 words, got undefined$/],
    ['x'.repeat(64), TypeError, /words must be an array or typed array/],
    [new DataView(new ArrayBuffer(256)), TypeError, /words must be an array or typed array/],
    [{ length: 64 }, TypeError, /got an object/],
    [new Uint32Array(63), RangeError, /^loadState: words must hold 64 words, got 63$/],
    [Array(65).fill(0), RangeError, /got 65/],
    [Object.assign([...words], { 63: 1.5 }), TypeError, /^loadState: words\[63\] must be an integer, got 1\.5$/],
    [Object.assign([...words], { 5: '7' }), TypeError, /words\[5\] must be an integer, got "7"/],
    [Object.assign([...words], { 0: 2 ** 32 }), RangeError, /^loadState: words\[0\] must be in -2147483648\.\.4294967295/],
    [new Float64Array(64).fill(NaN), TypeError, /words\[0\] must be an integer, got NaN/],
  ];
  for (const [bad, type, message] of cases) {
    assert.throws(() => g.loadState(bad), (e) => e instanceof type && message.test(e.message), String(message));
    assert.deepEqual(g.saveState(), before, 'nothing stored');
  }
  g.loadState(new Int32Array(64).fill(-1));
  assert.deepEqual(g.saveState(), new Uint32Array(64).fill(0xffffffff));
  assert.throws(() => g.fromWords(new Uint32Array(63)), { name: 'RangeError', message: 'fromWords: words must hold 64 words, got 63' });
});

test('hooks take a function; null and undefined clear them', async () => {
  const g = await createGte();
  g.writeData(DATA.VZ0, 1000);
  for (const method of ['setVertexHook', 'setPreciseVertexHook']) {
    for (const bad of [0, 'f', {}, true, false]) {
      assert.throws(() => g[method](bad), (e) => e instanceof TypeError
        && e.message.startsWith(`${method}: fn must be a function, null or undefined`), `${method} ${String(bad)}`);
    }
    for (const none of [null, undefined]) {
      let calls = 0;
      g[method](() => { calls += 1; });
      g.command(OP.RTPS);
      g[method](none);
      g.command(OP.RTPS);
      assert.equal(calls, 1, `${method}(${none}) clears the hook`);
    }
  }
});

test('a disposed object throws on every use; dispose itself may be repeated', async () => {
  const g = await createGte();
  g.dispose();
  g.dispose();
  const uses = {
    readData: () => g.readData(0),
    writeData: () => g.writeData(0, 0),
    readCtrl: () => g.readCtrl(0),
    writeCtrl: () => g.writeCtrl(0, 0),
    command: () => g.command(1),
    reset: () => g.reset(),
    toWords: () => g.toWords(),
    fromWords: () => g.fromWords(new Uint32Array(64)),
    saveState: () => g.saveState(),
    loadState: () => g.loadState(new Uint32Array(64)),
    setVertexHook: () => g.setVertexHook(null),
    setPreciseVertexHook: () => g.setPreciseVertexHook(null),
  };
  for (const [method, use] of Object.entries(uses)) {
    assert.throws(use, { name: 'Error', message: `${method}: this coprocessor has been disposed` });
  }
});
