// The Cases box's sample: two RTPS cases in the capture format, their
// expected values asked of the model, the second edited by hand so that the
// page shows how a differing case reads (SY2 expected one lower than it is).
import { describeCommand, disassemble } from '../src/index.js';
import { readRegister, writeRegister } from './capture.js';
import { CTRL, DATA, hex8, REGISTERS } from './names.js';

const RTPS = 0x80001; // sf=1
const hexLine = (mark, r, v) => `${mark} r[${r}] = 0x${hex8(v)}`;

// Identity rotation, H 1000, screen centre (160, 120), and V0.
const setup = (x, y) => [
  [32 + CTRL.RT11RT12, 0x1000], [32 + CTRL.RT22RT23, 0x1000], [32 + CTRL.RT33, 0x1000], [32 + CTRL.H, 1000],
  [32 + CTRL.OFX, 160 << 16], [32 + CTRL.OFY, 120 << 16], [DATA.VXY0, ((y << 16) | (x & 0xffff)) >>> 0], [DATA.VZ0, 1000],
];

/** The sample's text, run on `gte` (reset first). */
export function sampleCases(gte) {
  const { dataWrites, ctrlWrites } = describeCommand(RTPS);
  const written = Array.from({ length: REGISTERS }, (_, r) => r)
    .filter((r) => ((r < 32 ? dataWrites >>> r : ctrlWrites >>> (r - 32)) & 1) !== 0);
  const lines = [`-------------- GTE 0x01 RTPS (a sample: ${disassemble(RTPS)} of one vertex, then of one below the screen)`];
  const addCase = (name, writes, edit = (r, v) => v) => {
    gte.reset();
    lines.push(`Test ${name}`);
    for (const [r, v] of writes) {
      writeRegister(gte, r, v);
      lines.push(hexLine('>', r, v));
    }
    gte.command(RTPS);
    lines.push('GTE 0x01 RTPS (sf=1, lm=0, tx=0, vx=0, mx=0)');
    for (const r of written) lines.push(hexLine('<', r, edit(r, readRegister(gte, r))));
    lines.push('');
  };
  addCase('1', setup(100, 50));
  // SY2 saturates at 1023; the edit expects 1022.
  addCase('2 (SY2 edited by hand: one lower)', setup(100, 2000), (r, v) => (r === DATA.SXY2 ? (v - 0x10000) >>> 0 : v));
  return lines.join('\n');
}
