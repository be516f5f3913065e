// Bad input: every argument that is not what the API takes throws a TypeError
// or RangeError naming it, nothing is coerced, and a disposed object throws.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  commandCycles, controlRegisterName, createGte, dataRegisterName, describeCommand, disassemble, flagBitName, unrDivide,
  load,
} from '../src/node.js';

await load();

let coerced = 0;
const sneaky = { valueOf() { coerced += 1; return 1; }, toString() { coerced += 1; return '1'; } };

// Values that are not integers: TypeError. Integers outside -2^31 .. 2^32-1: RangeError.
const NOT_INTEGERS = [1.5, NaN, Infinity, -Infinity, '1', 1n, null, undefined, true, sneaky, [1], Symbol('x')];
const OUT_OF_RANGE = [2 ** 32, -(2 ** 31) - 1, 2 ** 53, -(2 ** 60)];

// Every call taking a value or register number: [label, call(gte, bad), argument name, takes out-of-range integers?]
const CALLS = [
  ['readData reg', (g, x) => g.readData(x), 'reg', false],
  ['writeData reg', (g, x) => g.writeData(x, 0), 'reg', false],
  ['writeData value', (g, x) => g.writeData(0, x), 'value', true],
  ['readCtrl reg', (g, x) => g.readCtrl(x), 'reg', false],
  ['writeCtrl reg', (g, x) => g.writeCtrl(x, 0), 'reg', false],
  ['writeCtrl value', (g, x) => g.writeCtrl(0, x), 'value', true],
  ['command word', (g, x) => g.command(x), 'word', true],
  ['commandCycles word', (g, x) => commandCycles(x), 'word', true],
  ['disassemble word', (g, x) => disassemble(x), 'word', true],
  ['describeCommand word', (g, x) => describeCommand(x), 'word', true],
  ['flagBitName bit', (g, x) => flagBitName(x), 'bit', true],
  ['unrDivide n', (g, x) => unrDivide(x, 1), 'n', true],
  ['unrDivide d', (g, x) => unrDivide(1, x), 'd', true],
  ['dataRegisterName reg', (g, x) => dataRegisterName(x), 'reg', false],
  ['controlRegisterName reg', (g, x) => controlRegisterName(x), 'reg', false],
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

test('integers outside -2^31 .. 2^32-1 throw a RangeError naming the argument', async () => {
  const g = await createGte();
  for (const [label, call, name, ranged] of CALLS) {
    const method = label.split(' ')[0];
    for (const big of OUT_OF_RANGE) {
      if (ranged) {
        assert.throws(() => call(g, big), (e) => e instanceof RangeError
          && e.message === `${method}: ${name} must be in -2147483648..4294967295, got ${big}`, `${label} ${big}`);
      } else {
        call(g, big); // a register number of any size: its low 5 bits
      }
    }
    call(g, -(2 ** 31)); // both ends of the range are accepted
    call(g, 2 ** 32 - 1);
    call(g, -0);
  }
});

test('loadState takes 64 words in an array or typed array, checked before anything is stored', async () => {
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
});

test('hooks take a function or null', async () => {
  const g = await createGte();
  for (const method of ['setVertexHook', 'setPreciseVertexHook']) {
    for (const bad of [undefined, 0, 'f', {}, true]) {
      assert.throws(() => g[method](bad), (e) => e instanceof TypeError
        && e.message.startsWith(`${method}: fn must be a function or null`), `${method} ${String(bad)}`);
    }
    g[method](() => {});
    g[method](null);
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
    saveState: () => g.saveState(),
    loadState: () => g.loadState(new Uint32Array(64)),
    setVertexHook: () => g.setVertexHook(null),
    setPreciseVertexHook: () => g.setPreciseVertexHook(null),
  };
  for (const [method, use] of Object.entries(uses)) {
    assert.throws(use, { name: 'Error', message: `${method}: this coprocessor has been disposed` });
  }
});
