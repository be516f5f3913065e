// Names the page shows: the 64 registers as the capture format numbers them
// (r[0..31] data, r[32..63] control), the elements packed into them, the
// commands and their fields, and FLAG's bits. All of it is derived from the
// package's own names, so each name is written once, in psx/gte.h.
import { CTRL, DATA, FLAG, controlRegisterName, dataRegisterName, disassemble } from '../src/index.js';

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

// Bits 31..12 by name, high first; `summary` is ERROR, `counts` the bits ERROR_MASK holds.
export const flagBits = Object.entries(FLAG)
  .filter(([name]) => !name.endsWith('_MASK'))
  .map(([name, mask]) => ({
    name,
    mask: mask >>> 0,
    bit: 31 - Math.clz32(mask),
    summary: mask === FLAG.ERROR,
    counts: (mask & FLAG.ERROR_MASK) !== 0,
  }))
  .sort((a, b) => b.bit - a.bit);

/** The names of the bits set in a FLAG word, high first. */
export const flagNames = (value) => flagBits.filter((b) => (value & b.mask) !== 0).map((b) => b.name);

// ---- Commands ----------------------------------------------------------------

export const OP_MASK = 0x3f; // bits 0-5
// The command word's fields: [name, shift, width].
export const FIELDS = Object.freeze({
  lm: [10, 1], // IR results limited to 0.. instead of -0x8000..
  cv: [13, 2], // MVMVA: the vector added (its translation)
  v: [15, 2], // MVMVA: the vector multiplied
  mx: [17, 2], // MVMVA: the matrix
  sf: [19, 1], // results shifted right by 12
});

export const field = (word, name) => (word >>> FIELDS[name][0]) & ((1 << FIELDS[name][1]) - 1);
export function withField(word, name, value) {
  const [shift, width] = FIELDS[name];
  const mask = ((1 << width) - 1) << shift;
  return ((word & ~mask) | ((value << shift) & mask)) >>> 0;
}

// The recognised commands, from the module's disassembler: { op, name, fields }
// where fields lists those the disassembly shows (sf, lm; mx, v, cv for MVMVA).
export const commands = [];
for (let op = 0; op <= OP_MASK; ++op) {
  const text = disassemble(op);
  if (text.startsWith('UNRECOGNISED')) continue;
  const [name, ...rest] = text.split(' ');
  commands.push({ op, name, fields: rest.map((f) => f.split('=')[0]) });
}

// The names the disassembler gives each value of MVMVA's mx, v and cv.
const MVMVA = commands.find((c) => c.fields.includes('mx')).op;
export const fieldValueNames = Object.fromEntries(['mx', 'v', 'cv'].map((name) => [
  name,
  Array.from({ length: 1 << FIELDS[name][1] }, (_, value) =>
    new RegExp(` ${name}=(\\S+)`).exec(disassemble(withField(MVMVA, name, value)))[1]),
]));

export { CTRL, DATA, FLAG };
