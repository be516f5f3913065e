// What a register's word means, for the page: its elements as numbers in the
// units the commands use (4.12 matrices, 16.16 offsets, H unsigned, ...),
// colours with their channels, FLAG's set bits by name. Each part is
// { name, text } and may carry `colour` (a CSS colour for a swatch).
import { flagNames, registers } from './names.js';

const signed16 = (v) => (v << 16) >> 16;
const high16 = (v) => v >> 16;

/** A fixed-point number with `bits` fraction bits: at least one decimal, at most `digits`, trailing zeros dropped. */
export function fixed(value, bits, digits = 4) {
  const text = (value / 2 ** bits).toFixed(digits).replace(/0+$/, '');
  return text.endsWith('.') ? `${text}0` : text;
}

const hexByte = (v) => v.toString(16).padStart(2, '0');
const rgb = (r, g, b) => `#${hexByte(r)}${hexByte(g)}${hexByte(b)}`;
const five = (c) => (c << 3) | (c >> 2); // a 5-bit channel spread over 8 bits

// Decoders by register name; `n` is the name's number suffix where it has one.
const MATRIX_PAIR = /^(RT|L|LR|LG|LB)(\d{1,2})(RT|L|LR|LG|LB)(\d{1,2})$/;
const MATRIX_LAST = /^(RT33|L33|LB3)$/;

function decodeParts(name, value) {
  let m;
  if ((m = /^([VS])XY([0-2P])$/.exec(name)) !== null) {
    return [{ name: `${m[1]}X${m[2]}`, text: String(signed16(value)) }, { name: `${m[1]}Y${m[2]}`, text: String(high16(value)) }];
  }
  if ((m = MATRIX_PAIR.exec(name)) !== null) {
    return [{ name: m[1] + m[2], text: fixed(signed16(value), 12) }, { name: m[3] + m[4], text: fixed(high16(value), 12) }];
  }
  if (MATRIX_LAST.test(name) || name === 'ZSF3' || name === 'ZSF4' || name === 'IR0') {
    return [{ name, text: fixed(signed16(value), 12) }];
  }
  if ((m = /^RGB([C0-2])$/.exec(name)) !== null) {
    const [r, g, b, code] = [0, 8, 16, 24].map((s) => (value >>> s) & 0xff);
    const suffix = m[1] === 'C' ? '' : m[1];
    return [{ name: `R${suffix}`, text: String(r), colour: rgb(r, g, b) }, { name: `G${suffix}`, text: String(g) },
      { name: `B${suffix}`, text: String(b) }, { name: m[1] === 'C' ? 'CODE' : `CD${suffix}`, text: `0x${hexByte(code)}` }];
  }
  if (name === 'IRGB' || name === 'ORGB') {
    const [r, g, b] = [0, 5, 10].map((s) => (value >>> s) & 0x1f);
    return [{ name: 'R', text: String(r), colour: rgb(five(r), five(g), five(b)) }, { name: 'G', text: String(g) }, { name: 'B', text: String(b) }];
  }
  if (name === 'OFX' || name === 'OFY') return [{ name, text: fixed(value | 0, 16) }];
  if (name === 'H') return [{ name, text: String(value & 0xffff) }]; // the divider takes it unsigned
  if (name === 'DQA') return [{ name, text: fixed(signed16(value), 8) }];
  if (name === 'DQB') return [{ name, text: fixed(value | 0, 24, 6) }];
  if (name === 'FLAG') {
    const set = flagNames(value);
    return [{ name, text: set.length > 0 ? set.join(' ') : 'no bit set' }];
  }
  if (/^(OTZ|SZ[0-3]|LZCR)$/.test(name)) return [{ name, text: String(value >>> 0) }];
  return [{ name, text: String(value | 0) }];
}

/** The parts of register r (0-63) holding `value`. */
export const decode = (r, value) => decodeParts(registers[r].name, value >>> 0);

/** The unit a register's numbers are shown in, for a title: "4.12", "16.16", ... or ''. */
export function unitOf(r) {
  const { name } = registers[r];
  if (MATRIX_PAIR.test(name) || MATRIX_LAST.test(name) || /^(ZSF[34]|IR0)$/.test(name)) return 'signed 4.12 fixed point: 1.0 is 0x1000';
  if (name === 'OFX' || name === 'OFY') return 'signed 16.16 fixed point';
  if (name === 'H') return 'unsigned 16-bit, as the divider takes it (it reads back sign-extended)';
  if (name === 'DQA') return 'signed 8.8 fixed point';
  if (name === 'DQB') return 'signed 8.24 fixed point';
  if (name === 'IRGB' || name === 'ORGB') return '5 bits a channel, read from IR1-IR3';
  return '';
}
