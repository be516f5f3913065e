// npm run bench [-- --workload FILE] [--native FILE | --no-native] [--round-ms MS]
//
// Size of dist/psx_gte.wasm (raw and gzipped), then ns per command in this
// Node for each command row of the native benchmark on its game-like and
// overflow-heavy records and for one polygon of its game frame, beside the
// native build's figures for the same workload. The workload is the native
// one, as ../build/bench/gte_workload writes it (or FILE, its output saved);
// the native figures come from FILE (gte_bench --benchmark_out=FILE
// --benchmark_out_format=json) or, when ../build/bench/gte_bench exists, from
// a short run of it. On a shared machine other work only ever adds time, so
// each figure is the fastest of its rounds: ROUNDS rounds here, the native
// benchmark's five repetitions there.
//
// Exit status: 2 for a bad option or workload file, 3 when gte_workload is
// missing or fails, 4 when the polygon loop here no longer matches the native one.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { createGte } from '../src/index.js';
import { checkPolygonLoop, loadWorkload, polygonLoop, STATUS, WorkloadError } from './workload.mjs';

const ROUNDS = 9;
const USAGE = 'usage: npm run bench [-- --workload FILE] [--native FILE | --no-native] [--round-ms MS]';
const VALUED = ['--workload', '--native', '--round-ms'];
const args = process.argv.slice(2);
const options = {};
for (let i = 0; i < args.length; ++i) {
  if (VALUED.includes(args[i]) && i + 1 < args.length) options[args[i]] = args[++i];
  else if (args[i] === '--no-native') options[args[i]] = true;
  else exit(`${VALUED.includes(args[i]) ? `${args[i]} needs a value` : `bad option ${args[i]}`}; ${USAGE}`, STATUS.badInput);
}
const roundMs = Number(options['--round-ms'] ?? 25);
if (!(roundMs > 0)) exit(`--round-ms takes a positive number of ms; ${USAGE}`, STATUS.badInput);
const nativeBench = fileURLToPath(new URL('../../build/bench/gte_bench', import.meta.url));

function exit(message, status) {
  console.error(`npm run bench: ${message.replace(/\s+/g, ' ')}`);
  process.exit(status);
}

// Iterations for about roundMs of body(n).
function calibrate(body) {
  for (let n = 1000; ; n *= 4) {
    const start = performance.now();
    body(n);
    const ms = performance.now() - start;
    if (ms >= roundMs / 4) return Math.max(1, Math.round((n * roundMs) / ms));
  }
}

// ns per iteration of body(n), the fastest of ROUNDS rounds. A body that
// times only part of its work returns the ms of that part.
function measure(body) {
  const n = calibrate(body);
  let best = Infinity;
  for (let r = 0; r < ROUNDS; ++r) {
    const start = performance.now();
    const timed = body(n) ?? performance.now() - start;
    best = Math.min(best, (timed * 1e6) / n);
  }
  return best;
}

// Commands that read their own results (IR1-IR3, and MAC1-MAC3 for GPL)
// would drift into overflow on repeated runs in place. The native loop puts
// those six words back before each run; here that would take six calls, which
// cost more than some commands, so instead the records are reloaded, untimed,
// after every BLOCK_PASSES runs of each, and only the runs are timed.
const BLOCK_PASSES = 4;

// ns per run of a command row's word on its `kind` ('game' or 'overflow') records.
async function commandRow(row, kind, pool) {
  const objects = await Promise.all(Array.from({ length: pool }, () => createGte()));
  const pristine = row.records[kind];
  const reset = () => objects.forEach((g, k) => g.loadState(pristine[k]));
  const { word } = row;
  const mask = pool - 1;
  let ns;
  if (!row.readsOwnResults) {
    ns = measure((n) => {
      reset();
      for (let i = 0; i < n; ++i) objects[i & mask].command(word);
    });
  } else {
    const block = BLOCK_PASSES * pool;
    ns = measure((n) => {
      let ms = 0;
      for (let done = 0; done < n; done += block) {
        reset();
        const start = performance.now();
        for (let i = 0; i < block; ++i) objects[i & mask].command(word);
        ms += performance.now() - start;
      }
      return (ms * n) / (Math.ceil(n / block) * block);
    });
  }
  objects.forEach((g) => g.dispose());
  return ns;
}

// Runs every command until V8 has compiled the module's hot functions with its
// optimising tier, and waits for background compilation to finish.
async function warmUp({ commands, pool }) {
  const objects = await Promise.all(Array.from({ length: pool }, () => createGte()));
  for (let pass = 0; pass < 3; ++pass) {
    for (const kind of ['game', 'overflow']) {
      for (const { word, records } of commands) {
        objects.forEach((g, k) => g.loadState(records[kind][k]));
        for (let i = 0; i < 20000; ++i) objects[i & (pool - 1)].command(word);
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  objects.forEach((g) => g.dispose());
}

// ns per polygon of the game frame, its mesh's polygons in turn from its record.
async function polygonRow(frame) {
  const gte = await createGte();
  const polygon = polygonLoop(frame);
  const { polygons: meshPolygons, stride } = frame;
  const out = new Uint32Array(9);
  const cost = { commands: 0, cycles: 0 };
  let polygons = 0;
  const ns = measure((n) => {
    gte.loadState(frame.record);
    for (let i = 0; i < n; ++i) polygon(gte, (i % meshPolygons) * stride, i, out, cost);
    polygons += n;
  });
  gte.dispose();
  return { ns, commandsPerPolygon: cost.commands / polygons };
}

// The native rows for the workload's command names, and its game frame.
function nativeFigures(names) {
  if (options['--no-native']) return null;
  let json;
  const file = options['--native'];
  if (file) {
    try {
      json = readFileSync(file, 'utf8');
    } catch (e) {
      exit(`cannot read the native figures ${file}: ${e.message}`, STATUS.badInput);
    }
  } else if (existsSync(nativeBench)) {
    console.error(`running ${nativeBench} (short) ...`);
    const run = spawnSync(nativeBench, ['--benchmark_format=json', '--benchmark_min_time=0.05', '--benchmark_repetitions=5',
      `--benchmark_filter=^((${names.join('|')})(/overflow)?|game_frame_polygon/real_time/threads:1)$`], { encoding: 'utf8', maxBuffer: 1 << 26 });
    if (run.status !== 0) throw new Error(`${nativeBench} exited with status ${run.status}: ${run.stderr}`);
    json = run.stdout;
  } else {
    return null;
  }
  // Google Benchmark writes NaN for a statistic of a constant counter (a clamp share of 0), which JSON lacks.
  const report = JSON.parse(json.replace(/\bNaN\b/g, 'null'));
  const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };
  const figures = new Map();
  for (const b of report.benchmarks) {
    if (b.run_type === 'aggregate') continue;
    const ns = b.real_time * scale[b.time_unit];
    figures.set(b.name, Math.min(ns, figures.get(b.name) ?? Infinity));
  }
  return { figures, context: report.context };
}

function fmt(ns) {
  return ns === undefined ? '–' : ns.toFixed(1);
}

async function main() {
  let workload;
  try {
    workload = loadWorkload(options['--workload']);
    await checkPolygonLoop(workload.frame);
  } catch (e) {
    if (e instanceof WorkloadError) exit(e.message, e.status);
    throw e;
  }
  const wasm = readFileSync(new URL('../dist/psx_gte.wasm', import.meta.url));
  console.log(`dist/psx_gte.wasm: ${wasm.length} bytes, ${gzipSync(wasm, { level: 9 }).length} bytes gzipped (level 9)`);
  console.log(`Node ${process.version}, ${cpus().length} x ${cpus()[0]?.model ?? 'unknown CPU'}; fastest of ${ROUNDS} rounds of ~${roundMs} ms`);
  const native = nativeFigures(workload.commands.map((row) => row.name));
  await warmUp(workload);
  if (native === null) console.log('(no native figures: build the bench preset or pass --native FILE)');

  const rows = [];
  for (const row of workload.commands) {
    const game = await commandRow(row, 'game', workload.pool);
    const overflow = await commandRow(row, 'overflow', workload.pool);
    rows.push([row, game, native?.figures.get(row.name), overflow, native?.figures.get(`${row.name}/overflow`)]);
  }
  const poly = await polygonRow(workload.frame);
  const nativePoly = native?.figures.get('game_frame_polygon/real_time/threads:1');

  const ratio = (js, c) => (c === undefined ? '–' : `${(js / c).toFixed(2)}×`);
  console.log('');
  console.log('| command | JS ns (game-like) | native ns | JS / native | JS ns (overflow-heavy) | native ns | JS / native |');
  console.log('|---|---:|---:|---:|---:|---:|---:|');
  const ratios = [];
  for (const [{ name, readsOwnResults }, game, nGame, overflow, nOverflow] of rows) {
    if (nGame !== undefined) ratios.push(game / nGame, overflow / nOverflow);
    const mark = readsOwnResults ? ' *' : '';
    console.log(`| ${name}${mark} | ${fmt(game)} | ${fmt(nGame)} | ${ratio(game, nGame)} | ${fmt(overflow)} | ${fmt(nOverflow)} | ${ratio(overflow, nOverflow)} |`);
  }
  const perCommand = poly.commandsPerPolygon;
  console.log(`| game-frame polygon (${perCommand.toFixed(2)} commands) | ${fmt(poly.ns)} | ${fmt(nativePoly)} | ${ratio(poly.ns, nativePoly)} | | | |`);
  console.log('');
  console.log(`* reads its own results: the records are reloaded (untimed) after every ${BLOCK_PASSES} runs of each, where the native loop puts IR1-IR3 and MAC1-MAC3 back before each run.`);
  if (ratios.length > 0) {
    const geo = Math.exp(ratios.reduce((s, r) => s + Math.log(r), 0) / ratios.length);
    console.log(`JS / native over the ${ratios.length} command rows: geometric mean ${geo.toFixed(2)}×, worst ${Math.max(...ratios).toFixed(2)}×`);
  }
  console.log(`game frame in JS: ${(1e9 / poly.ns / 1e6).toFixed(2)} M polygons/s, ${((1e9 / poly.ns) * perCommand / 1e6).toFixed(1)} M commands/s`);
}

await main();
