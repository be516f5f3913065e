// Names the page shows: the 64 registers as the capture format numbers them
// (r[0..31] data, r[32..63] control), the commands and their fields, and
// FLAG's bits. All of it is asked of the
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
