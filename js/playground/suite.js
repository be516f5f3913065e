// The JSON test suite's files (suite/v2 of the repository, and the frozen v1)
// in the page: read from a Blob, gunzipped by the platform's
// DecompressionStream, and replayed case by case. A command or register-move
// case writes its initial registers after a reset in the file's write order,
// compares `before`, does its moves or its command and compares `final`, the
// cycles and each vertex; a divider case compares unrDivide.
import { commandCycles, unrDivide } from '../src/index.js';
import { readRegister, writeRegister } from './capture.js';
import { REGISTERS } from './names.js';

const isWord = (v) => Number.isInteger(v) && v >= 0 && v <= 0xffffffff;
const isBank = (bank) => Array.isArray(bank) && bank.length === 32 && bank.every(isWord);
const isRegisters = (x) => typeof x === 'object' && x !== null && isBank(x.data) && isBank(x.ctrl);
const isVertex = (v) => Array.isArray(v) && v.length === 5 && v.every(Number.isInteger);
const OPERATIONS = new Set(['write_data', 'write_ctrl', 'read_data', 'read_ctrl']);
const isOperation = (o) => typeof o === 'object' && o !== null && OPERATIONS.has(o.op) &&
  Number.isInteger(o.reg) && o.reg >= 0 && o.reg < 32 && isWord(o.value);
// v1 writes the registers in number order; a v2 file gives its order.
const NUMBER_ORDER = Array.from({ length: REGISTERS }, (_, r) => r);
const isWriteOrder = (order) => Array.isArray(order) && order.length === REGISTERS &&
  new Set(order).size === REGISTERS && order.every((r) => Number.isInteger(r) && r >= 0 && r < REGISTERS);
// A vertex as the vertex hook gives it and the suite lists it.
export const VERTEX_FIELDS = ['VX', 'VY', 'VZ', 'SX2', 'SY2'];

/**
 * A suite file, gzipped or plain JSON, as a Blob (a File or a fetched body):
 * { cases, writeOrder } from a v2 file's object or a v1 file's array of cases.
 * Throws an Error saying what the bytes are not.
 */
export async function readSuiteFile(blob) {
  const magic = new Uint8Array(await blob.slice(0, 2).arrayBuffer());
  const gzipped = magic[0] === 0x1f && magic[1] === 0x8b;
  let text;
  try {
    text = await new Response(gzipped ? blob.stream().pipeThrough(new DecompressionStream('gzip')) : blob).text();
  } catch (e) {
    throw new Error(`a gzip file that does not decompress (${e.message})`);
  }
  let file;
  try {
    file = JSON.parse(text);
  } catch (e) {
    throw new Error(gzipped ? `not JSON once decompressed (${e.message})` : `neither gzip nor JSON (${e.message})`);
  }
  if (Array.isArray(file)) return { cases: file, writeOrder: NUMBER_ORDER };
  if (typeof file !== 'object' || file === null || !('format' in file)) throw new Error('neither a suite file\'s object nor a JSON array of cases');
  if (file.format !== 'psx-gte-suite/2') throw new Error(`a suite file of format ${JSON.stringify(file.format)}, not psx-gte-suite/2`);
  if (!Array.isArray(file.cases)) throw new Error('a suite file without its list of cases');
  if (file.kind !== 'divider' && !isWriteOrder(file.write_order)) throw new Error('"write_order" is not the 64 register numbers, each once');
  return { cases: file.cases, writeOrder: file.write_order ?? NUMBER_ORDER };
}

// Why a case cannot be replayed, or null.
function problemOf(c) {
  if (typeof c !== 'object' || c === null || Array.isArray(c)) return 'a case must be an object';
  if ('quotient' in c) return [c.n, c.d, c.quotient].every(isWord) ? null : '"n", "d" and "quotient" must be 32-bit words';
  for (const key of ['initial', 'final', ...('before' in c ? ['before'] : [])]) {
    if (!isRegisters(c[key])) return `"${key}" must hold "data" and "ctrl", 32 words each`;
  }
  if ('word' in c) {
    if (!isWord(c.word) || !Number.isInteger(c.cycles)) return '"word" must be a 32-bit word and "cycles" an integer';
    if ('vertices' in c && !(Array.isArray(c.vertices) && c.vertices.every(isVertex))) return '"vertices" must be lists of 5 integers';
    return null;
  }
  if (!Array.isArray(c.operations)) return 'a case needs a "word", "operations" or a "quotient"';
  const bad = c.operations.findIndex((o) => !isOperation(o));
  return bad < 0 ? null : `operation ${bad + 1} must be { op, reg 0-31, value }`;
}

const wordOf = (values, r) => (r < 32 ? values.data[r] : values.ctrl[r - 32]);

/**
 * One case's result: { status: 'match' | 'differ' | 'malformed', differences, problem }.
 * A difference is { where, r, expected, got } for register r (0-63 as the
 * capture format numbers them), or { where, name, expected, got } for another
 * value. `vertices` collects the vertex hook's calls.
 */
function replayCase(gte, c, writeOrder, vertices) {
  const problem = problemOf(c);
  if (problem !== null) return { status: 'malformed', differences: [], problem };
  const differences = [];
  const differ = (difference) => {
    if (difference.expected !== difference.got) differences.push(difference);
  };
  const compare = (values, where) => {
    for (let r = 0; r < REGISTERS; ++r) differ({ where, r, expected: wordOf(values, r), got: readRegister(gte, r) });
  };
  if ('quotient' in c) {
    differ({ where: `n ${c.n}, d ${c.d}`, name: 'quotient', expected: c.quotient, got: unrDivide(c.n, c.d) });
  } else {
    gte.reset();
    for (const r of writeOrder) writeRegister(gte, r, wordOf(c.initial, r));
    if (c.before) compare(c.before, 'before');
    (c.operations ?? []).forEach(({ op, reg, value }, i) => {
      const r = op.endsWith('_data') ? reg : 32 + reg;
      if (op.startsWith('write_')) writeRegister(gte, r, value);
      else differ({ where: `move ${i + 1}`, r, expected: value, got: readRegister(gte, r) });
    });
    if ('word' in c) {
      vertices.length = 0;
      gte.command(c.word);
      differ({ where: 'command', name: 'cycles', expected: c.cycles, got: commandCycles(c.word) });
      if (c.vertices) {
        differ({ where: 'vertex hook', name: 'calls', expected: c.vertices.length, got: vertices.length });
        c.vertices.slice(0, vertices.length).forEach((vertex, i) => VERTEX_FIELDS.forEach((name, k) =>
          differ({ where: `vertex ${i}`, name, expected: vertex[k], got: vertices[i][k] })));
      }
    }
    compare(c.final, 'final');
  }
  return { status: differences.length > 0 ? 'differ' : 'match', differences };
}

/** Every case's result of a file readSuiteFile read, replayed on `gte`, whose vertex hook is this replay's until it ends. */
export function replaySuite(gte, { cases, writeOrder }) {
  const vertices = [];
  gte.setVertexHook(({ vx, vy, vz, sx2, sy2 }) => vertices.push([vx, vy, vz, sx2, sy2]));
  try {
    return cases.map((c) => replayCase(gte, c, writeOrder, vertices));
  } finally {
    gte.setVertexHook(null);
  }
}

/** What opening a command or register-move case loads: its 64 initial writes in the file's order and its word (or null). */
export function suiteSetup(c, writeOrder = NUMBER_ORDER) {
  const writes = writeOrder.map((r) => ({ r, value: wordOf(c.initial, r) }));
  return { writes, word: 'word' in c ? c.word : null };
}
