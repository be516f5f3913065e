// The native benchmark's workload (bench/workload.h, tools/edge_random.h) in
// JavaScript: the same generator, records, command words and polygon, so that
// the figures of both builds time the same work.
import { commandCycles, CTRL, DATA } from '../src/index.js';

export const POOL = 16; // records cycled through, as in the native loop
export const MESH = 512; // polygons
export const MESH_STRIDE = 13;

const EDGE_VALUES = [
  0x00000000, 0x00000001, 0xffffffff, 0x00007fff, 0x00008000, 0x0000ffff, 0xffff8000, 0xffff7fff,
  0x7fffffff, 0x80000000, 0x80000001, 0x7fff7fff, 0x80008000, 0x7fff8000, 0x80007fff, 0x00010000,
  0x00001000, 0xfffff000, 0x00080000, 0x08000000, 0xf8000000, 0x0fffffff, 0x00000400, 0xfffffc00,
];

const U64 = (v) => BigInt.asUintN(64, v);

// splitmix64, as EdgeRandom has it.
export class EdgeRandom {
  #state;
  constructor(seed) { this.#state = U64(BigInt(seed)); }
  next() {
    this.#state = U64(this.#state + 0x9e3779b97f4a7c15n);
    let z = this.#state;
    z = U64((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n);
    z = U64((z ^ (z >> 27n)) * 0x94d049bb133111ebn);
    return z ^ (z >> 31n);
  }
  below(n) { return Number(this.next() % BigInt(n)); }
  edge() { return EDGE_VALUES[this.below(EDGE_VALUES.length)]; }
  word() {
    switch (this.below(8)) {
      case 0: case 1: case 2: return this.edge();
      case 3: return ((this.edge() << 16) | (this.edge() & 0xffff)) >>> 0;
      case 4: return (this.edge() + this.below(3) - 1) >>> 0;
      case 5: return (this.below(0x2000) - 0x1000) >>> 0;
      default: return Number(this.next() & 0xffffffffn);
    }
  }
  // 64 words of a record, data then control, interleaved as record() draws them.
  record() {
    const words = new Uint32Array(64);
    for (let r = 0; r < 32; ++r) {
      words[r] = this.word();
      words[32 + r] = this.word();
    }
    return words;
  }
}

const inRange = (rng, lo, hi) => lo + rng.below(hi - lo + 1);
const pack = (lo, hi) => ((hi << 16) | (lo & 0xffff)) >>> 0;
const lround = (x) => Math.sign(x) * Math.round(Math.abs(x));

// A record as a game leaves it, written through the API as game_record does.
export function gameRecord(gte, rng) {
  gte.reset();
  const a = (inRange(rng, 0, 4095) * 2 * 3.141592653589793) / 4096;
  const c = lround(4096 * Math.cos(a));
  const n = lround(4096 * Math.sin(a));
  gte.writeCtrl(CTRL.RT11RT12, pack(c, 0));
  gte.writeCtrl(CTRL.RT13RT21, pack(n, 0));
  gte.writeCtrl(CTRL.RT22RT23, pack(4096, 0));
  gte.writeCtrl(CTRL.RT31RT32, pack(-n, 0));
  gte.writeCtrl(CTRL.RT33, c);
  gte.writeCtrl(CTRL.TRX, inRange(rng, -500, 500));
  gte.writeCtrl(CTRL.TRY, inRange(rng, -500, 500));
  gte.writeCtrl(CTRL.TRZ, inRange(rng, 800, 4000));
  for (let r = CTRL.L11L12; r <= CTRL.L33; ++r) gte.writeCtrl(r, pack(inRange(rng, -2896, 2896), inRange(rng, -2896, 2896)));
  for (let r = CTRL.RBK; r <= CTRL.BBK; ++r) gte.writeCtrl(r, inRange(rng, 0, 400));
  for (let r = CTRL.LR1LR2; r <= CTRL.LB3; ++r) gte.writeCtrl(r, pack(inRange(rng, 0, 4096), inRange(rng, 0, 4096)));
  for (let r = CTRL.RFC; r <= CTRL.BFC; ++r) gte.writeCtrl(r, inRange(rng, 0, 255) * 16);
  gte.writeCtrl(CTRL.OFX, 160 << 16);
  gte.writeCtrl(CTRL.OFY, 120 << 16);
  gte.writeCtrl(CTRL.H, 300);
  gte.writeCtrl(CTRL.DQA, -100);
  gte.writeCtrl(CTRL.DQB, 0x1400000);
  gte.writeCtrl(CTRL.ZSF3, 0x155);
  gte.writeCtrl(CTRL.ZSF4, 0x100);
  for (let v = 0; v < 3; ++v) {
    gte.writeData(2 * v, pack(inRange(rng, -600, 600), inRange(rng, -600, 600)));
    gte.writeData(2 * v + 1, inRange(rng, -600, 600));
  }
  gte.writeData(DATA.RGBC, (0x30000000 | rng.below(0x1000000)) >>> 0);
  gte.writeData(DATA.IR0, inRange(rng, 0, 4096));
  for (let r = DATA.IR1; r <= DATA.IR3; ++r) gte.writeData(r, inRange(rng, -4096, 4096));
  for (let r = DATA.SXY0; r <= DATA.SXY2; ++r) gte.writeData(r, pack(inRange(rng, -300, 300), inRange(rng, -200, 200)));
  for (let r = DATA.SZ0; r <= DATA.SZ3; ++r) gte.writeData(r, inRange(rng, 100, 8000));
  for (let r = DATA.RGB0; r <= DATA.RGB2; ++r) gte.writeData(r, rng.below(0x1000000));
  for (let r = DATA.MAC1; r <= DATA.MAC3; ++r) gte.writeData(r, inRange(rng, -4096, 4096));
}

// Fills POOL objects with game-like or overflow-heavy records, seeded as pool(overflow, seed).
export function fillPool(objects, overflow, seed) {
  const rng = new EdgeRandom(seed);
  for (const gte of objects) {
    if (overflow) gte.loadState(rng.record());
    else gameRecord(gte, rng);
  }
}

// Commands that read their own results (IR1-IR3, and MAC1-MAC3 for GPL).
export function readsOwnResults(word) {
  return [0x0c, 0x11, 0x14, 0x1c, 0x28, 0x29, 0x3d, 0x3e].includes(word & 0x3f);
}

// Command words as games issue them: sf set, lm where lighting uses it.
export const COMMANDS = [
  ['RTPS', 0x80001], ['NCLIP', 0x06], ['OP', 0x8000c], ['DPCS', 0x80010], ['INTPL', 0x80011],
  ['MVMVA', 0x80012], ['NCDS', 0x80413], ['CDP', 0x80414], ['NCDT', 0x80416], ['NCCS', 0x8041b],
  ['CC', 0x8041c], ['NCS', 0x8041e], ['NCT', 0x80420], ['SQR', 0x80428], ['DCPL', 0x80029],
  ['DPCT', 0x8002a], ['AVSZ3', 0x2d], ['AVSZ4', 0x2e], ['RTPT', 0x80030], ['GPF', 0x8003d],
  ['GPL', 0x8003e], ['NCCT', 0x8043f],
];

export function mesh(seed) {
  const rng = new EdgeRandom(seed);
  const m = [];
  for (let p = 0; p < MESH; ++p) {
    for (let v = 0; v < 3; ++v) {
      m.push(pack(inRange(rng, -400, 400), inRange(rng, -400, 400)));
      m.push(inRange(rng, -400, 400) >>> 0);
    }
    for (let v = 0; v < 3; ++v) {
      m.push(pack(inRange(rng, -4096, 4096), inRange(rng, -4096, 4096)));
      m.push(inRange(rng, -4096, 4096) >>> 0);
    }
    m.push((0x30000000 | rng.below(0x1000000)) >>> 0);
  }
  return Uint32Array.from(m);
}

// One polygon of a 3-D frame, as polygon() in bench/workload.h issues it;
// adds the commands run and their console cycles to `cost`.
export function polygon(gte, m, base, index, out, cost) {
  const run = (word) => {
    gte.command(word);
    cost.cycles += commandCycles(word);
    cost.commands += 1;
  };
  for (let r = 0; r < 6; ++r) gte.writeData(r, m[base + r]);
  run(0x80030);
  run(0x1400006);
  if ((gte.readData(DATA.MAC0) | 0) > 0 || (index & 1) !== 0) {
    run(0x158002d);
    out[0] = gte.readData(DATA.OTZ);
    for (let r = 0; r < 6; ++r) gte.writeData(r, m[base + 6 + r]);
    gte.writeData(DATA.RGBC, m[base + 12]);
    run((index & 2) !== 0 ? 0x108043f : 0x0f80416);
    for (let r = 0; r < 3; ++r) out[1 + r] = gte.readData(DATA.RGB0 + r);
  }
  for (let r = 0; r < 3; ++r) out[4 + r] = gte.readData(DATA.SXY0 + r);
  if ((index & 7) === 0) {
    gte.writeData(DATA.VXY0, m[base]);
    gte.writeData(DATA.VZ0, m[base + 1]);
    run(0x4a6012);
    run(0x180001);
    out[7] = gte.readData(DATA.SXY2);
    out[8] = gte.readCtrl(CTRL.FLAG);
  }
}
