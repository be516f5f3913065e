// What the module tells about commands through the package: describeCommand,
// OP, FIELDS, flagBitName and FLAG, against the module's other answers
// (commandCycles, disassemble) and against what its commands do to a record.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  commandCycles, createGte, CTRL, DATA, describeCommand, disassemble, FIELDS, FLAG, flagBitName, OP, OPCODE_MASK,
  load,
} from '../src/node.js';
import { words } from './seeded.mjs';

await load();

const FLAG_BIT = 2 ** CTRL.FLAG;
const bits = (names, numbers) => names.reduce((m, name) => (m | (1 << numbers[name])) >>> 0, 0);
const withFields = (word, fields) =>
  Object.entries(fields).reduce((w, [name, v]) => ((w & ~FIELDS[name].mask) | (v << FIELDS[name].shift)) >>> 0, word);

// Every opcode, alone, with sf and lm set, and with every bit outside the opcode set.
const WORDS = Array.from({ length: OPCODE_MASK + 1 }, (_, op) =>
  [op, withFields(op, { sf: 1, lm: 1 }), (op | ~OPCODE_MASK) >>> 0]).flat();

// MVMVA with each of its 64 operand combinations, sf=1.
const MVMVA_WORDS = [0, 1, 2, 3].flatMap((mx) => [0, 1, 2, 3].flatMap((v) => [0, 1, 2, 3].map((cv) =>
  withFields(OP.MVMVA, { sf: 1, mx, v, cv }))));

test('describeCommand agrees with commandCycles, disassemble and OP for every opcode', () => {
  let recognised = 0;
  for (const word of WORDS) {
    const info = describeCommand(word);
    const label = `0x${word.toString(16)}`;
    assert.equal(info.opcode, word & OPCODE_MASK, label);
    assert.equal(info.cycles, commandCycles(word), label);
    assert.ok((info.ctrlWrites & FLAG_BIT) !== 0, `${label}: every word clears FLAG`);
    assert.ok((info.ctrlReads & FLAG_BIT) === 0, label);
    if (info.mnemonic === null) {
      assert.deepEqual(info, {
        mnemonic: null, opcode: info.opcode, cycles: 0, fields: [], dataReads: 0, dataWrites: 0, ctrlReads: 0,
        ctrlWrites: FLAG_BIT, mx: null, v: null, cv: null,
      }, label);
      assert.equal(disassemble(word), `UNRECOGNISED op=0x${info.opcode.toString(16).padStart(2, '0')}`);
      continue;
    }
    recognised += 1;
    assert.equal(OP[info.mnemonic], info.opcode, label);
    // The disassembly is the mnemonic and every field the command reads, with its value or operand name.
    const shown = info.fields.map((f) => `${f}=${info[f] ?? (word & FIELDS[f].mask) >>> FIELDS[f].shift}`);
    assert.equal(disassemble(word), [info.mnemonic, ...shown].join(' '), label);
    const mvmva = info.opcode === OP.MVMVA;
    assert.deepEqual([info.mx !== null, info.v !== null, info.cv !== null], [mvmva, mvmva, mvmva], label);
  }
  assert.equal(recognised, 3 * Object.keys(OP).length);
  assert.deepEqual(Object.values(OP), [...Object.values(OP)].sort((a, b) => a - b), 'OP in opcode order');
  assert.ok(Object.isFrozen(OP) && Object.isFrozen(FIELDS) && Object.values(FIELDS).every(Object.isFrozen));
});

test('the register masks name what the commands read and write', () => {
  const cases = [
    // word, data reads, data writes, control reads
    [OP.NCLIP, ['SXY0', 'SXY1', 'SXY2'], ['MAC0'], []],
    [OP.AVSZ3, ['SZ1', 'SZ2', 'SZ3'], ['OTZ', 'MAC0'], ['ZSF3']],
    [OP.SQR, ['IR1', 'IR2', 'IR3'], ['MAC1', 'MAC2', 'MAC3', 'IR1', 'IR2', 'IR3'], []],
    [OP.RTPS, ['VXY0', 'VZ0', 'SXY1', 'SXY2', 'SZ1', 'SZ2', 'SZ3'],
      ['SXY0', 'SXY1', 'SXY2', 'SZ0', 'SZ1', 'SZ2', 'SZ3', 'MAC0', 'IR0', 'MAC1', 'MAC2', 'MAC3', 'IR1', 'IR2', 'IR3'],
      ['RT11RT12', 'RT13RT21', 'RT22RT23', 'RT31RT32', 'RT33', 'TRX', 'TRY', 'TRZ', 'OFX', 'OFY', 'H', 'DQA', 'DQB']],
  ];
  for (const [word, dataReads, dataWrites, ctrlReads] of cases) {
    const info = describeCommand(word);
    assert.deepEqual(
      [info.dataReads, info.dataWrites, info.ctrlReads, info.ctrlWrites],
      [bits(dataReads, DATA), bits(dataWrites, DATA), bits(ctrlReads, CTRL), FLAG_BIT],
      info.mnemonic);
  }
});

test('MVMVA\'s masks and operand names follow its mx, v and cv', () => {
  const MATRICES = {
    RT: ['RT11RT12', 'RT13RT21', 'RT22RT23', 'RT31RT32', 'RT33'],
    LLM: ['L11L12', 'L13L21', 'L22L23', 'L31L32', 'L33'],
    LCM: ['LR1LR2', 'LR3LG1', 'LG2LG3', 'LB1LB2', 'LB3'],
    RESERVED: ['RT13RT21', 'RT22RT23'], // and RGBC's red and IR0, below
  };
  const VECTORS = { V0: ['VXY0', 'VZ0'], V1: ['VXY1', 'VZ1'], V2: ['VXY2', 'VZ2'], IR: ['IR1', 'IR2', 'IR3'] };
  const TRANSLATIONS = { TR: ['TRX', 'TRY', 'TRZ'], BK: ['RBK', 'GBK', 'BBK'], FC: ['RFC', 'GFC', 'BFC'], NONE: [] };
  const seen = new Set();
  for (const word of MVMVA_WORDS) {
    const { mx, v, cv, ...info } = describeCommand(word);
    const field = (name) => (word & FIELDS[name].mask) >>> FIELDS[name].shift;
    assert.deepEqual([mx, v, cv], [Object.keys(MATRICES)[field('mx')], Object.keys(VECTORS)[field('v')],
      Object.keys(TRANSLATIONS)[field('cv')]]);
    const reserved = mx === 'RESERVED' ? ['RGBC', 'IR0'] : [];
    assert.deepEqual(info.fields, ['sf', 'lm', 'mx', 'v', 'cv']);
    assert.equal(info.dataReads, bits([...VECTORS[v], ...reserved], DATA), `${mx} ${v} ${cv}`);
    assert.equal(info.ctrlReads, bits([...MATRICES[mx], ...TRANSLATIONS[cv]], CTRL), `${mx} ${v} ${cv}`);
    assert.equal(info.dataWrites, bits(['MAC1', 'MAC2', 'MAC3', 'IR1', 'IR2', 'IR3'], DATA));
    seen.add(`${mx} ${v} ${cv}`);
  }
  assert.equal(seen.size, 64);
});

test('on records of random words, registers outside the masks neither change nor matter', async () => {
  const g = await createGte();
  const next = words(20261217);
  for (const word of [...WORDS.filter((w) => describeCommand(w).mnemonic !== null), ...MVMVA_WORDS]) {
    const info = describeCommand(word);
    const reads = [info.dataReads, info.ctrlReads];
    const writes = [info.dataWrites, info.ctrlWrites];
    const inMask = (masks, r) => (masks[r >> 5] & (1 << (r & 31))) !== 0;
    const state = Uint32Array.from({ length: 64 }, next);
    const run = (words) => {
      g.loadState(words);
      g.command(word);
      return g.saveState();
    };
    const after = run(state);
    for (let r = 0; r < 64; ++r) {
      if (!inMask(writes, r)) assert.equal(after[r], state[r], `${disassemble(word)} wrote r[${r}]`);
      if (inMask(reads, r)) continue;
      const changed = state.slice();
      changed[r] = ~changed[r] >>> 0;
      const other = run(changed);
      other[r] = after[r]; // a register may be read-free and written: compare the rest
      assert.deepEqual(other, after, `${disassemble(word)} depends on r[${r}]`);
    }
  }
});

test('flagBitName names the bits FLAG holds, and no others', () => {
  const named = {};
  for (let bit = 0; bit < 40; ++bit) {
    const name = flagBitName(bit);
    assert.equal(name !== null, bit >= 12 && bit <= 31, `bit ${bit}`);
    if (name !== null) named[name] = 2 ** bit;
  }
  assert.equal(flagBitName(-1), null, '-1 is bit 0xFFFFFFFF');
  const { ERROR_MASK, WRITE_MASK, ...flagBits } = FLAG;
  assert.deepEqual(named, flagBits);
  assert.equal(Object.values(flagBits).reduce((a, b) => a + b, 0), (WRITE_MASK | FLAG.ERROR) >>> 0);
  assert.equal((ERROR_MASK & ~WRITE_MASK) >>> 0, 0);
});
