// The native benchmark's workload, as build/bench/gte_workload writes it
// (bench/gte_workload.cpp): each command row's word and its game-like and
// overflow-heavy record pools, and the game frame's starting record, mesh
// and command words. Nothing here generates records; only the polygon loop
// is ported (its moves and branches are code, not data), and it is checked
// against where the native loop leaves the frame before anything is timed.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { commandCycles, createGte, CTRL, DATA, describeCommand } from '../src/index.js';

export const WORKLOAD_PROGRAM = fileURLToPath(new URL('../../build/bench/gte_workload', import.meta.url));
export const BUILD_COMMAND = 'cmake --preset bench && cmake --build build/bench --target gte_workload';

// A failure to get the workload, with the exit status bench.mjs ends with.
export class WorkloadError extends Error {
  constructor(message, status) {
    super(message);
    this.status = status;
  }
}
export const STATUS = { badInput: 2, noProgram: 3, portDrifted: 4 };

const MAC_IR = [DATA.IR1, DATA.IR2, DATA.IR3, DATA.MAC1, DATA.MAC2, DATA.MAC3].reduce((m, r) => m | (1 << r), 0);

// A command that reads its own results (shares IR1-IR3 or MAC1-MAC3 between
// what it reads and what it writes) drifts when run again and again in place.
export function readsOwnResults(word) {
  const { dataReads = 0, dataWrites = 0 } = describeCommand(word);
  return (dataReads & dataWrites & MAC_IR) !== 0;
}

// The workload from `file` (gte_workload's output) or, without one, from a run of gte_workload.
export function loadWorkload(file) {
  if (file !== undefined) {
    let text;
    try {
      text = readFileSync(file, 'utf8');
    } catch (e) {
      throw new WorkloadError(`cannot read the workload ${file}: ${e.message}`, STATUS.badInput);
    }
    return parseWorkload(text, file);
  }
  if (!existsSync(WORKLOAD_PROGRAM)) {
    throw new WorkloadError(`no ${WORKLOAD_PROGRAM}, which writes the benchmark's workload: build it from the repository root with \`${BUILD_COMMAND}\``,
      STATUS.noProgram);
  }
  const run = spawnSync(WORKLOAD_PROGRAM, [], { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.error || run.status !== 0) {
    const why = run.error?.message ?? (run.stderr.trim() || `exit status ${run.status ?? run.signal}`);
    throw new WorkloadError(`${WORKLOAD_PROGRAM} failed: ${why}`, STATUS.noProgram);
  }
  return parseWorkload(run.stdout, WORKLOAD_PROGRAM);
}

export function parseWorkload(text, source) {
  const fail = (what) => {
    throw new WorkloadError(`${source} is not a workload gte_workload wrote: ${what}`, STATUS.badInput);
  };
  let w;
  try {
    w = JSON.parse(text);
  } catch (e) {
    fail(e.message);
  }
  const isWord = (x) => Number.isInteger(x) && x >= 0 && x <= 0xffffffff;
  const words = (value, what, length) => {
    if (!Array.isArray(value) || (length !== undefined && value.length !== length) || !value.every(isWord)) {
      fail(`${what} is not ${length ?? 'a list of'} 32-bit words`);
    }
    return Uint32Array.from(value);
  };
  const pool = w?.pool;
  // The timed loops take record i & (pool - 1).
  if (!Number.isInteger(pool) || pool <= 0 || (pool & (pool - 1)) !== 0) fail('pool is not a power of two');
  if (!Array.isArray(w.commands) || w.commands.length === 0) fail('no command rows');
  const commands = w.commands.map((row, i) => {
    if (!isWord(row?.word)) fail(`command row ${i} has no word`);
    const name = describeCommand(row.word).mnemonic;
    if (name !== row.name) {
      fail(`row ${i}'s word 0x${row.word.toString(16)} is ${name ?? 'unrecognised'} here, ${row.name} there: rebuild both from one checkout`);
    }
    const records = {};
    for (const kind of ['game', 'overflow']) {
      const list = row.records?.[kind];
      if (!Array.isArray(list) || list.length !== pool) fail(`${name} has no ${pool} ${kind} records`);
      records[kind] = list.map((r, k) => words(r, `${name}'s ${kind} record ${k}`, 64));
    }
    return { name, word: row.word, readsOwnResults: readsOwnResults(row.word), records };
  });
  const f = w.frame;
  const stride = f?.mesh_stride;
  if (!Number.isInteger(stride) || stride <= 0) fail('the frame has no mesh stride');
  const mesh = words(f.mesh, 'the mesh');
  if (mesh.length === 0 || mesh.length % stride !== 0) fail(`the mesh is not whole polygons of ${stride} words`);
  // The frame's command words, keyed by their mnemonics.
  const frameWords = f.words !== null && typeof f.words === 'object' ? f.words : fail('the frame has no command words');
  for (const [name, word] of Object.entries(frameWords)) {
    if (!isWord(word) || describeCommand(word).mnemonic !== name) fail(`the frame's ${name} is no ${name} word`);
  }
  const after = f.after;
  if (![after?.polygons, after?.commands, after?.cycles].every(Number.isInteger)) fail('the frame has no end to check against');
  const frame = {
    record: words(f.record, "the frame's record", 64),
    mesh,
    stride,
    polygons: mesh.length / stride,
    words: frameWords,
    after: { polygons: after.polygons, commands: after.commands, cycles: after.cycles, record: words(after.record, "the frame's end", 64) },
  };
  return { pool, commands, frame };
}

// One polygon of the game frame's mesh, as polygon() in bench/workload.h
// issues it, with the frame's own command words: loads, RTPT, NCLIP, and for
// a front face AVSZ3, normals and NCCT or NCDT, stores; every eighth polygon
// also MVMVA and RTPS. Adds the commands run and their console cycles to `cost`.
export function polygonLoop(frame) {
  const { RTPT, NCLIP, AVSZ3, NCCT, NCDT, MVMVA, RTPS } = frame.words;
  const issued = { RTPT, NCLIP, AVSZ3, NCCT, NCDT, MVMVA, RTPS };
  const missing = Object.keys(issued).filter((name) => issued[name] === undefined);
  if (missing.length > 0) throw new WorkloadError(`the workload's frame has no ${missing.join(', ')} word`, STATUS.badInput);
  const m = frame.mesh;
  return (gte, base, index, out, cost) => {
    const run = (word) => {
      gte.command(word);
      cost.cycles += commandCycles(word);
      cost.commands += 1;
    };
    for (let r = 0; r < 6; ++r) gte.writeData(r, m[base + r]);
    run(RTPT);
    run(NCLIP);
    if ((gte.readData(DATA.MAC0) | 0) > 0 || (index & 1) !== 0) {
      run(AVSZ3);
      out[0] = gte.readData(DATA.OTZ);
      for (let r = 0; r < 6; ++r) gte.writeData(r, m[base + 6 + r]);
      gte.writeData(DATA.RGBC, m[base + 12]);
      run((index & 2) !== 0 ? NCCT : NCDT);
      for (let r = 0; r < 3; ++r) out[1 + r] = gte.readData(DATA.RGB0 + r);
    }
    for (let r = 0; r < 3; ++r) out[4 + r] = gte.readData(DATA.SXY0 + r);
    if ((index & 7) === 0) {
      gte.writeData(DATA.VXY0, m[base]);
      gte.writeData(DATA.VZ0, m[base + 1]);
      run(MVMVA);
      run(RTPS);
      out[7] = gte.readData(DATA.SXY2);
      out[8] = gte.readCtrl(CTRL.FLAG);
    }
  };
}

// Runs the frame's polygons in turn from its record, as far as the native
// loop did, and throws unless the commands, cycles and record come out the same.
export async function checkPolygonLoop(frame) {
  const gte = await createGte();
  const polygon = polygonLoop(frame);
  const out = new Uint32Array(9);
  const cost = { commands: 0, cycles: 0 };
  gte.loadState(frame.record);
  for (let i = 0; i < frame.after.polygons; ++i) polygon(gte, (i % frame.polygons) * frame.stride, i, out, cost);
  const record = gte.saveState();
  gte.dispose();
  const { after } = frame;
  const r = record.findIndex((x, k) => x !== after.record[k]);
  if (cost.commands !== after.commands || cost.cycles !== after.cycles || r >= 0) {
    const where = r >= 0 ? `word ${r} of the record is 0x${record[r].toString(16)}, not 0x${after.record[r].toString(16)}`
      : `${cost.commands} commands and ${cost.cycles} cycles, not ${after.commands} and ${after.cycles}`;
    throw new WorkloadError(`the polygon loop here no longer issues what bench/workload.h's does: after ${after.polygons} polygons, ${where}`,
      STATUS.portDrifted);
  }
}
