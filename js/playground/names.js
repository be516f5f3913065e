// Names the page shows: the 64 registers as the capture format numbers them
// (r[0..31] data, r[32..63] control), the elements packed into them, the
// commands and their fields, and FLAG's bits. All of it is asked of the
// package, so each name and field is written once, in psx/gte.h.
import {
  CTRL, DATA, FIELDS, FLAG, OP, OPCODE_MASK, controlRegisterName, dataRegisterName, describeCommand, flagBitName, load,
} from '../src/index.js';

await load(); // the names below are asked of the module

export const REGISTERS = 64;

// { r, name, data } for r = 0..63.
export const registers = Array.from({ length: REGISTERS }, (_, r) => ({
  r,
  data: r < 32,
  name: r < 32 ? dataRegisterName(r) : controlRegisterName(r - 32),
}));

const byName = new Map(registers.map((reg) => [reg.name, reg.r]));

/** The capture-format number (0-63) of a register name, or undefined. */
export const registerNumber = (name) => byName.get(name);

export const FLAG_R = 32 + CTRL.FLAG;

// How a register's word divides into elements, read from its name:
//   VXY0, SXY2, SXYP   two signed halves: VX0 VY0, SXP SYP
//   RT11RT12, LR3LG1   two signed halves: RT11 RT12, LR3 LG1
//   RGBC, RGB0         four bytes: R G B CODE, R0 G0 B0 CD0
// Every other register is one value, shown signed.
function elementsOf(name) {
  let m;
  if ((m = /^([A-Z])XY(\w)$/.exec(name)) !== null) {
    return { kind: 'halves', names: [`${m[1]}X${m[2]}`, `${m[1]}Y${m[2]}`] };
  }
  if ((m = /^([A-Z]+\d+)([A-Z]+\d+)$/.exec(name)) !== null) return { kind: 'halves', names: [m[1], m[2]] };
  if ((m = /^RGB(\w)$/.exec(name)) !== null) {
    const suffix = m[1] === 'C' ? '' : m[1];
    return { kind: 'bytes', names: ['R', 'G', 'B', m[1] === 'C' ? 'CODE' : 'CD'].map((n) => n + suffix) };
  }
  return { kind: 'word', names: [] };
}

for (const reg of registers) Object.assign(reg, elementsOf(reg.name));

/** The elements of a register's value: [[name, number], ...] (empty for a plain word). */
export function elementValues(r, value) {
  const reg = registers[r];
  if (reg.kind === 'halves') return [[reg.names[0], (value << 16) >> 16], [reg.names[1], value >> 16]];
  if (reg.kind === 'bytes') return reg.names.map((n, i) => [n, (value >>> (8 * i)) & 0xff]);
  return [];
}

export const hex8 = (v) => (v >>> 0).toString(16).padStart(8, '0');

// ---- FLAG --------------------------------------------------------------------

// The named bits (31..12) high first; `summary` is ERROR, `counts` the bits ERROR_MASK holds.
export const flagBits = Array.from({ length: 32 }, (_, i) => 31 - i)
  .map((bit) => ({ name: flagBitName(bit), bit, mask: 2 ** bit }))
  .filter((b) => b.name !== null)
  .map((b) => ({ ...b, summary: b.mask === FLAG.ERROR, counts: (b.mask & FLAG.ERROR_MASK) !== 0 }));

/** The names of the bits set in a FLAG word, high first. */
export const flagNames = (value) => flagBits.filter((b) => (value & b.mask) !== 0).map((b) => b.name);

// ---- Commands ----------------------------------------------------------------

export { OPCODE_MASK };

// A field's value in a word, and the word with a field set: name is a key of FIELDS.
export const field = (word, name) => (word & FIELDS[name].mask) >>> FIELDS[name].shift;
export function withField(word, name, value) {
  const { shift, mask } = FIELDS[name];
  return ((word & ~mask) | ((value << shift) & mask)) >>> 0;
}

// The recognised commands by opcode: { op, name, fields } where fields lists
// those the command reads (sf, lm; mx, v, cv for MVMVA).
export const commands = Object.values(OP).map((op) => {
  const { mnemonic, fields } = describeCommand(op);
  return { op, name: mnemonic, fields };
});

// The names the module gives each value of MVMVA's operand fields.
export const fieldValueNames = Object.fromEntries(['mx', 'v', 'cv'].map((name) => [
  name,
  Array.from({ length: field(FIELDS[name].mask, name) + 1 }, (_, value) =>
    describeCommand(withField(OP.MVMVA, name, value))[name]),
]));

export { CTRL, DATA, FLAG };
