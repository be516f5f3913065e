// The scene: a torus of 400 triangles sent through the coprocessor as a game
// sends its polygons. Per triangle: RTPT projects the three corners, NCLIP's
// sign culls the back faces, AVSZ3 gives the ordering-table index, NCCT lights
// the corners; the ordering table is then walked from far to near.
import { commandCycles, CTRL, DATA, OP } from '../src/index.js';
import { withField } from './names.js';

export const WIDTH = 320;
export const HEIGHT = 240;
const OT_LENGTH = 1024;
const ONE = 4096; // 1.0 in the matrices' 4.12 fixed point

const RING = 20; // segments around the torus
const TUBE = 10; // segments around its tube
const RADIUS = 700; // model units
const TUBE_RADIUS = 300;

/** The view the page opens with: radians about the vertical axis, then the horizontal. */
export const START = Object.freeze({ yaw: 0.5, pitch: 0.6 });

// The command words the scene issues: sf=1 everywhere, lm=1 for the lighting.
const wordOf = (name, fields = {}) => Object.entries(fields)
  .reduce((word, [f, v]) => withField(word, f, v), OP[name]);
export const WORDS = {
  RTPT: wordOf('RTPT', { sf: 1 }),
  NCLIP: wordOf('NCLIP'),
  AVSZ3: wordOf('AVSZ3'),
  NCCT: wordOf('NCCT', { sf: 1, lm: 1 }),
};

const pack = (lo, hi) => ((hi << 16) | (lo & 0xffff)) >>> 0;
const fixed = (x) => Math.max(-0x8000, Math.min(0x7fff, Math.round(x * ONE)));

// The mesh as a game keeps it: per vertex VXY and VZ words for its position
// and for its normal (4.12), per triangle three vertex numbers and an RGBC word.
export function torus() {
  const count = RING * TUBE;
  const position = new Uint32Array(2 * count);
  const normal = new Uint32Array(2 * count);
  for (let i = 0; i < RING; ++i) {
    const a = (2 * Math.PI * i) / RING;
    for (let j = 0; j < TUBE; ++j) {
      const b = (2 * Math.PI * j) / TUBE;
      const n = i * TUBE + j;
      const [nx, ny, nz] = [Math.cos(b) * Math.cos(a), Math.sin(b), Math.cos(b) * Math.sin(a)];
      const ring = RADIUS + TUBE_RADIUS * Math.cos(b);
      position[2 * n] = pack(Math.round(ring * Math.cos(a)), Math.round(TUBE_RADIUS * ny));
      position[2 * n + 1] = Math.round(ring * Math.sin(a)) & 0xffff;
      normal[2 * n] = pack(fixed(nx), fixed(ny));
      normal[2 * n + 1] = fixed(nz) & 0xffff;
    }
  }
  const GOURAUD_TRIANGLE = 0x30; // the code byte a game leaves in RGBC for its drawing packet
  const rgbcWord = (r, g, b) => (r | (g << 8) | (b << 16) | (GOURAUD_TRIANGLE << 24)) >>> 0;
  const colours = [rgbcWord(0xe0, 0x90, 0x40), rgbcWord(0x40, 0xb0, 0xc0)];
  const corners = [];
  const rgbc = [];
  for (let i = 0; i < RING; ++i) {
    for (let j = 0; j < TUBE; ++j) {
      const v = (di, dj) => ((i + di) % RING) * TUBE + ((j + dj) % TUBE);
      const colour = colours[((i >> 1) + (j >> 1)) & 1];
      corners.push(v(0, 0), v(0, 1), v(1, 1), v(0, 0), v(1, 1), v(1, 0));
      rgbc.push(colour, colour);
    }
  }
  return { position, normal, corners: Uint16Array.from(corners), rgbc: Uint32Array.from(rgbc) };
}

// Rows of R = Rx(pitch) * Ry(yaw), the model's rotation.
function rotation(yaw, pitch) {
  const [cy, sy, cp, sp] = [Math.cos(yaw), Math.sin(yaw), Math.cos(pitch), Math.sin(pitch)];
  return [[cy, 0, sy], [sp * sy, cp, -sp * cy], [-cp * sy, sp, cp * cy]];
}

// Directions toward the lights in view space (+x right, +y down, +z away) and their colours.
const LIGHTS = [
  { toward: [-0.45, -0.6, -0.66], colour: [0.85, 0.8, 0.7] },
  { toward: [0.6, 0.5, -0.4], colour: [0.15, 0.2, 0.4] },
];
const AMBIENT = 0x240; // BK, 4.12 like the light colours

// What a game writes before its polygons: the rotation, translation,
// projection, the lights turned into model space (L = lights * R) and colours.
function setUp(gte, yaw, pitch) {
  const R = rotation(yaw, pitch);
  const m = R.map((row) => row.map(fixed));
  gte.writeCtrl(CTRL.RT11RT12, pack(m[0][0], m[0][1]));
  gte.writeCtrl(CTRL.RT13RT21, pack(m[0][2], m[1][0]));
  gte.writeCtrl(CTRL.RT22RT23, pack(m[1][1], m[1][2]));
  gte.writeCtrl(CTRL.RT31RT32, pack(m[2][0], m[2][1]));
  gte.writeCtrl(CTRL.RT33, m[2][2]);
  gte.writeCtrl(CTRL.TRX, 0);
  gte.writeCtrl(CTRL.TRY, 0);
  gte.writeCtrl(CTRL.TRZ, 2400);
  gte.writeCtrl(CTRL.OFX, (WIDTH / 2) << 16);
  gte.writeCtrl(CTRL.OFY, (HEIGHT / 2) << 16);
  gte.writeCtrl(CTRL.H, 240);
  // OTZ = ZSF3 * (SZ1 + SZ2 + SZ3) / 4096: a quarter of the average depth, so
  // that depths up to 4095 fill the table's 1,024 entries.
  gte.writeCtrl(CTRL.ZSF3, Math.round(ONE / 12));

  const L = [0, 1, 2].map((k) => {
    if (k >= LIGHTS.length) return [0, 0, 0];
    const t = LIGHTS[k].toward;
    const norm = Math.hypot(...t);
    return [0, 1, 2].map((c) => fixed((t[0] * R[0][c] + t[1] * R[1][c] + t[2] * R[2][c]) / norm));
  });
  gte.writeCtrl(CTRL.L11L12, pack(L[0][0], L[0][1]));
  gte.writeCtrl(CTRL.L13L21, pack(L[0][2], L[1][0]));
  gte.writeCtrl(CTRL.L22L23, pack(L[1][1], L[1][2]));
  gte.writeCtrl(CTRL.L31L32, pack(L[2][0], L[2][1]));
  gte.writeCtrl(CTRL.L33, L[2][2]);
  // The light colour matrix: column k is light k's colour, rows red, green, blue.
  const C = [0, 1, 2].map((row) => [0, 1, 2].map((k) => (k < LIGHTS.length ? fixed(LIGHTS[k].colour[row]) : 0)));
  gte.writeCtrl(CTRL.LR1LR2, pack(C[0][0], C[0][1]));
  gte.writeCtrl(CTRL.LR3LG1, pack(C[0][2], C[1][0]));
  gte.writeCtrl(CTRL.LG2LG3, pack(C[1][1], C[1][2]));
  gte.writeCtrl(CTRL.LB1LB2, pack(C[2][0], C[2][1]));
  gte.writeCtrl(CTRL.LB3, C[2][2]);
  gte.writeCtrl(CTRL.RBK, AMBIENT);
  gte.writeCtrl(CTRL.GBK, AMBIENT);
  gte.writeCtrl(CTRL.BBK, AMBIENT);
}

/**
 * Runs one frame through `gte` and returns what to draw, far to near:
 * { count, xy: Float64Array(6 * count), sub: Float64Array(6 * count),
 * rgb: Uint32Array(3 * count), triangle: Int32Array(count), stats }: the
 * mesh's number of each triangle drawn, and its corners. xy holds the corners as SX0-SX2/SY0-SY2
 * store them, whole pixels; sub the same corners from the precise vertex
 * hook's sums (16 fraction bits). stats: { triangles, drawn, counts (commands
 * issued by mnemonic), commands, cycles, modelMs }.
 */
export function renderFrame(gte, mesh, { yaw, pitch }) {
  const triangles = mesh.rgbc.length;
  const head = new Int32Array(OT_LENGTH).fill(-1);
  const next = new Int32Array(triangles);
  const screen = new Float64Array(6 * triangles);
  const precise = new Float64Array(6 * triangles);
  const colour = new Uint32Array(3 * triangles);
  const counts = { RTPT: 0, NCLIP: 0, AVSZ3: 0, NCCT: 0 };
  const sub = new Float64Array(6);
  gte.setPreciseVertexHook((v) => {
    sub[2 * v.vertex] = v.screenX / 0x10000;
    sub[2 * v.vertex + 1] = v.screenY / 0x10000;
  });

  const start = performance.now();
  setUp(gte, yaw, pitch);
  const { position, normal, corners, rgbc } = mesh;
  for (let t = 0; t < triangles; ++t) {
    for (let k = 0; k < 3; ++k) {
      const v = corners[3 * t + k];
      gte.writeData(DATA.VXY0 + 2 * k, position[2 * v]);
      gte.writeData(DATA.VZ0 + 2 * k, position[2 * v + 1]);
    }
    gte.command(WORDS.RTPT);
    gte.command(WORDS.NCLIP);
    counts.RTPT += 1;
    counts.NCLIP += 1;
    if ((gte.readData(DATA.MAC0) | 0) >= 0) continue; // facing away, or edge on
    gte.command(WORDS.AVSZ3);
    counts.AVSZ3 += 1;
    const otz = Math.min(gte.readData(DATA.OTZ), OT_LENGTH - 1);
    precise.set(sub, 6 * t);
    for (let k = 0; k < 3; ++k) {
      const sxy = gte.readData(DATA.SXY0 + k);
      screen[6 * t + 2 * k] = (sxy << 16) >> 16;
      screen[6 * t + 2 * k + 1] = sxy >> 16;
      const v = corners[3 * t + k];
      gte.writeData(DATA.VXY0 + 2 * k, normal[2 * v]);
      gte.writeData(DATA.VZ0 + 2 * k, normal[2 * v + 1]);
    }
    gte.writeData(DATA.RGBC, rgbc[t]);
    gte.command(WORDS.NCCT);
    counts.NCCT += 1;
    for (let k = 0; k < 3; ++k) colour[3 * t + k] = gte.readData(DATA.RGB0 + k);
    next[t] = head[otz];
    head[otz] = t;
  }
  const modelMs = performance.now() - start;
  gte.setPreciseVertexHook(null);

  // Far to near: the ordering table from its last entry to its first.
  const xy = new Float64Array(6 * triangles);
  const subXy = new Float64Array(6 * triangles);
  const rgb = new Uint32Array(3 * triangles);
  const triangle = new Int32Array(triangles);
  let count = 0;
  for (let z = OT_LENGTH - 1; z >= 0; --z) {
    for (let t = head[z]; t >= 0; t = next[t], ++count) {
      xy.set(screen.subarray(6 * t, 6 * t + 6), 6 * count);
      subXy.set(precise.subarray(6 * t, 6 * t + 6), 6 * count);
      triangle[count] = t;
      rgb.set(colour.subarray(3 * t, 3 * t + 3), 3 * count);
    }
  }
  const issued = Object.values(counts).reduce((a, b) => a + b, 0);
  const cycles = Object.entries(counts).reduce((sum, [name, n]) => sum + n * commandCycles(WORDS[name]), 0);
  return { count, xy, sub: subXy, rgb, triangle, stats: { triangles, drawn: count, counts, commands: issued, cycles, modelMs } };
}
