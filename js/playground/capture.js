// The register-capture format that gte-replay reads and gte-vectors, gte-check
// and the hardware captures are written in, parsed for the page and run
// through the model:
//
//   -------------- GTE 0x01 RTPS (seed = ...)     a group header
//   Test N                                         a new case: every register 0
//   > r[i] = 0xVALUE                               a write: r[0..31] data, r[32..63] control
//   GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX) a command, optionally ending
//                                                  ", word=0xWORD)" to give the whole word
//   < r[i] = 0xVALUE                               a read, and the value it must give
//   ==== ... ====                                  an end line; blank lines end a case too
//   # text                                         a comment, anywhere; a register or command
//                                                  line may also end in "# text"
//
// Lines apply in order, so a case may hold several commands with reads between
// them. Every line that is none of these is reported by number; none is skipped.
import { field, hex8, OPCODE_MASK, withField } from './names.js';

const COMMENT = String.raw`(?:\s*#.*)?`; // a register or command line's trailing "# text"
const WRITE_OR_READ = new RegExp(String.raw`^([<>]) r\[(\d+)\] = 0x([0-9a-fA-F]{1,8})${COMMENT}$`);
const COMMAND = new RegExp(String.raw`^GTE 0x([0-9a-fA-F]{1,8}) (\S+) \(sf=(\d+), lm=(\d+), tx=(\d+), vx=(\d+), mx=(\d+)` +
  String.raw`(?:, word=0x([0-9a-fA-F]{1,8}))?\)${COMMENT}$`);
const GROUP = /^-{4,}.*?GTE 0x([0-9a-fA-F]{1,2}) (\S+)/;

// A command line's fields in its order (tx is MVMVA's cv, vx its v), and their ranges.
const LINE_FIELDS = ['sf', 'lm', 'cv', 'v', 'mx'];
const LINE_NAMES = ['sf', 'lm', 'tx', 'vx', 'mx'];
const FIELD_RANGES = [`op 0-0x${OPCODE_MASK.toString(16)}`,
  ...LINE_FIELDS.map((name, i) => `${LINE_NAMES[i]} 0-${field(0xffffffff, name)}`)].join(', ');

// The command word of a command line's opcode and fields.
export function commandWord(op, ...values) {
  return LINE_FIELDS.reduce((word, name, i) => withField(word, name, values[i]), op);
}

// One line: { kind: 'blank' | 'comment' | 'end' | 'group' | 'test' | 'write' | 'read' | 'command', ... }
// or { kind: 'bad', message }.
function parseLine(line) {
  let m;
  if (line === '') return { kind: 'blank' };
  if (line.startsWith('#')) return { kind: 'comment' };
  if ((m = WRITE_OR_READ.exec(line)) !== null) {
    const r = Number(m[2]);
    if (r >= 64) return { kind: 'bad', message: `r[${m[2]}] is no register (r[0]..r[63])` };
    return { kind: m[1] === '>' ? 'write' : 'read', r, value: parseInt(m[3], 16) >>> 0 };
  }
  if (line.startsWith('Test ')) return { kind: 'test', name: line.slice(5).trim() };
  if (line.startsWith('GTE ')) {
    if ((m = COMMAND.exec(line)) === null) {
      return { kind: 'bad', message: 'malformed command line: expected "GTE 0xOP NAME (sf=S, lm=L, tx=T, vx=V, mx=M)"' };
    }
    const op = parseInt(m[1], 16);
    const values = m.slice(3, 8).map(Number);
    let word = commandWord(op, ...values);
    if (op > OPCODE_MASK || LINE_FIELDS.some((name, i) => field(word, name) !== values[i])) {
      return { kind: 'bad', message: `command field out of range (${FIELD_RANGES})` };
    }
    if (m[8] !== undefined) {
      word = parseInt(m[8], 16) >>> 0;
      if ((word & OPCODE_MASK) !== op) return { kind: 'bad', message: `command word 0x${m[8]} does not hold opcode 0x${op.toString(16)}` };
    }
    return { kind: 'command', word, name: m[2] };
  }
  if (line.startsWith('----')) {
    if ((m = GROUP.exec(line)) === null) return { kind: 'bad', message: 'group header without "GTE 0xOP NAME"' };
    return { kind: 'group', label: `0x${m[1].toLowerCase().padStart(2, '0')} ${m[2]}` };
  }
  if (line.startsWith('====')) return { kind: 'end' };
  if (/^[<>]/.test(line)) return { kind: 'bad', message: 'malformed register line: expected "> r[i] = 0xVALUE" or "< r[i] = 0xVALUE"' };
  return { kind: 'bad', message: 'unrecognised line' };
}

/**
 * The cases of a capture text and every malformed line:
 * { cases: [{ name, group, line, steps, errors }], errors: [{ line, message, text }] }.
 * A step is { kind: 'write' | 'read', r, value, line } or { kind: 'command', word, line }.
 * A malformed line inside a case is in that case's errors as well; lines are
 * numbered from 1, and spaces around a line are ignored.
 */
export function parseCaptureText(text) {
  const cases = [];
  const errors = [];
  let group = '';
  let current = null;
  const lines = text.split('\n');
  for (let i = 0; i < lines.length; ++i) {
    const raw = lines[i];
    const line = raw.trim();
    const number = i + 1;
    const parsed = parseLine(line);
    const error = (message) => {
      const e = { line: number, message, text: raw.length > 80 ? `${raw.slice(0, 77)}...` : raw };
      errors.push(e);
      if (current !== null) current.errors.push(e);
    };
    switch (parsed.kind) {
      case 'comment': // leaves the case open
        break;
      case 'blank':
      case 'end':
        current = null;
        break;
      case 'group':
        current = null;
        group = parsed.label;
        break;
      case 'test':
        current = { name: parsed.name, group, line: number, steps: [], errors: [] };
        cases.push(current);
        break;
      case 'write':
      case 'read':
        if (current === null) error(`${parsed.kind} outside a case (no "Test" line before it)`);
        else current.steps.push({ kind: parsed.kind, r: parsed.r, value: parsed.value, line: number });
        break;
      case 'command':
        if (current === null) error('command outside a case (no "Test" line before it)');
        else current.steps.push({ kind: 'command', word: parsed.word, line: number });
        break;
      default:
        error(parsed.message);
    }
  }
  return { cases, errors };
}

export function writeRegister(gte, r, value) {
  if (r < 32) gte.writeData(r, value);
  else gte.writeCtrl(r - 32, value);
}

export function readRegister(gte, r) {
  return r < 32 ? gte.readData(r) : gte.readCtrl(r - 32);
}

/**
 * Runs a case from reset; returns { status, differences: [{ r, line, expected, got }], reads }
 * with status 'match', 'differ', 'empty' (nothing read back) or 'malformed' (not run).
 */
export function runCase(gte, c) {
  if (c.errors.length > 0) return { status: 'malformed', differences: [], reads: 0 };
  gte.reset();
  const differences = [];
  let reads = 0;
  for (const step of c.steps) {
    if (step.kind === 'write') writeRegister(gte, step.r, step.value);
    else if (step.kind === 'command') gte.command(step.word);
    else {
      reads += 1;
      const got = readRegister(gte, step.r);
      if (got !== step.value) differences.push({ r: step.r, line: step.line, expected: step.value, got });
    }
  }
  const status = reads === 0 ? 'empty' : differences.length > 0 ? 'differ' : 'match';
  return { status, differences, reads };
}

/** The steps of a case before its first command, and that command's word (or null). */
export function caseSetup(c) {
  const first = c.steps.findIndex((s) => s.kind === 'command');
  return first < 0 ? { writes: c.steps.filter((s) => s.kind === 'write'), word: null }
    : { writes: c.steps.slice(0, first).filter((s) => s.kind === 'write'), word: c.steps[first].word };
}

/**
 * A case in the format from 64 register values and a command word: the
 * non-zero registers written in order, the command, and the 64 registers the
 * model reads back after it (run on `gte`, which is reset first).
 */
export function formatCase(gte, name, values, word, mnemonic) {
  const hex = (v) => `0x${hex8(v)}`;
  gte.reset();
  const lines = [`Test ${name}`];
  values.forEach((v, r) => {
    if (v !== 0) {
      lines.push(`> r[${r}] = ${hex(v)}`);
      writeRegister(gte, r, v);
    }
  });
  const fields = LINE_FIELDS.map((name) => field(word, name));
  const op = word & OPCODE_MASK;
  const plain = commandWord(op, ...fields) === word >>> 0;
  lines.push(`GTE 0x${op.toString(16).padStart(2, '0')} ${mnemonic} (sf=${fields[0]}, lm=${fields[1]}, ` +
    `tx=${fields[2]}, vx=${fields[3]}, mx=${fields[4]}${plain ? '' : `, word=${hex(word)}`})`);
  gte.command(word);
  for (let r = 0; r < 64; ++r) lines.push(`< r[${r}] = ${hex(readRegister(gte, r))}`);
  return `${lines.join('\n')}\n`;
}
