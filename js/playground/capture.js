// The register-capture format that gte-replay reads and gte-vectors, gte-check
// and the hardware captures are written in, parsed for the page and run
// through the model:
//
//   # psx-gte-captures: read-backs all             the header line: every case reads all 64 back
//   -------------- GTE 0x01 RTPS (seed = ...)     a group header
//   Test N                                         a new case: every register 0
//   > r[i] = 0xVALUE                               a write: r[0..31] data, r[32..63] control
//   GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX) a command, optionally ending
//                                                  ", word=0xWORD)" to give the whole word
//   < r[i] = 0xVALUE                               a read, and the value it must give
//   # crc32 0xXXXXXXXX                             the checksum of the case's lines
//   # cases N crc32 0xXXXXXXXX                     at the end: of every case's lines
//   ==== ... ====                                  an end line; blank lines end a case too
//   # text                                         a comment, anywhere; a register or command
//                                                  line may also end in "# text"
//
// Lines apply in order, so a case may hold several commands with reads between
// them. Every line that is none of these is reported by number; none is
// skipped. A case is damaged, and not run, by such a line, by read-backs that
// stop short of the 64 its text reads back (the header says so, or the first
// case does) and by a checksum that does not verify. Lines outside any case
// that hold a register or command line (a damaged Test line and its orphans)
// are one damaged case; cases that the "# cases" line counts and the text
// lacks are missing, damaged too; other damage of the text adds no case: the
// rules of gte-replay (docs/tools.md), but for a text's last line without a
// newline, which a box of typed text has.
import { commands, field, hex8, OPCODE_MASK, withField } from './names.js';

const COMMENT = String.raw`(?:\s*#.*)?`; // a register or command line's trailing "# text"
const WRITE_OR_READ = new RegExp(String.raw`^([<>]) r\[(\d+)\] = 0x([0-9a-fA-F]{1,8})${COMMENT}$`);
const COMMAND = new RegExp(String.raw`^GTE 0x([0-9a-fA-F]{1,8}) (\S+) \(sf=(\d+), lm=(\d+), tx=(\d+), vx=(\d+), mx=(\d+)` +
  String.raw`(?:, word=0x([0-9a-fA-F]{1,8}))?\)${COMMENT}$`);
const GROUP = /^-{4,}.*?GTE 0x([0-9a-fA-F]{1,8}) (\S+)/;
const HEADER = /^# psx-gte-captures:/;
const HEADER_ALL = '# psx-gte-captures: read-backs all';
const HEADER_PARTIAL = '# psx-gte-captures: read-backs partial';
// A comment is a checksum line when it starts as one ("crc32 0x", "cases N crc32"); other comments may say anything.
const CASE_SUM = /^#\s*crc32(?:$| 0x([0-9a-fA-F]{8})?(.*)$)/;
const FILE_SUM = /^#\s*cases (\d{1,10}) crc32(?: 0x([0-9a-fA-F]{8}))?(.*)$/;
const MOVES_GROUP = 0x40;

// A command line's fields in its order (tx is MVMVA's cv, vx its v), and their ranges.
const LINE_FIELDS = ['sf', 'lm', 'cv', 'v', 'mx'];
const LINE_NAMES = ['sf', 'lm', 'tx', 'vx', 'mx'];
const FIELD_RANGES = [`op 0-0x${OPCODE_MASK.toString(16)}`,
  ...LINE_FIELDS.map((name, i) => `${LINE_NAMES[i]} 0-${field(0xffffffff, name)}`)].join(', ');

/** What group and command lines call an opcode: its mnemonic, UNRECOGNISED, or --- for the moves' group (0x40). */
export function captureName(op) {
  if (op === MOVES_GROUP) return '---';
  return commands.find((c) => c.op === op)?.name ?? 'UNRECOGNISED';
}

// CRC-32 as zlib computes it, over the UTF-8 bytes of the text.
const CRC_TABLE = Array.from({ length: 256 }, (_, i) => {
  let c = i;
  for (let bit = 0; bit < 8; ++bit) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const utf8 = new TextEncoder();
export function crc32(crc, text) {
  let c = ~crc >>> 0;
  for (const byte of utf8.encode(text)) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

// The command word of a command line's opcode and fields.
export function commandWord(op, ...values) {
  return LINE_FIELDS.reduce((word, name, i) => withField(word, name, values[i]), op);
}

const opText = (op) => `0x${op.toString(16).padStart(2, '0')}`;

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
    if (m[2].toUpperCase() !== captureName(op)) return { kind: 'bad', message: `opcode ${opText(op)} is ${captureName(op)}, not ${m[2]}` };
    return { kind: 'command', word, name: m[2] };
  }
  if (line.startsWith('----')) {
    if ((m = GROUP.exec(line)) === null) return { kind: 'bad', message: 'group header without "GTE 0xOP NAME"' };
    const op = parseInt(m[1], 16);
    if (op > MOVES_GROUP) return { kind: 'bad', message: `group header opcode 0x${m[1]} out of range (0x00-0x3f a command, 0x40 register moves)` };
    if (m[2].toUpperCase() !== captureName(op)) return { kind: 'bad', message: `group header opcode ${opText(op)} is ${captureName(op)}, not ${m[2]}` };
    return { kind: 'group', label: `${opText(op)} ${captureName(op)}` };
  }
  if (line.startsWith('====')) return { kind: 'end' };
  if (/^[<>]/.test(line)) return { kind: 'bad', message: 'malformed register line: expected "> r[i] = 0xVALUE" or "< r[i] = 0xVALUE"' };
  return { kind: 'bad', message: 'unrecognised line' };
}

// The first register (0-63) not read back after the case's last write or command, or -1.
function firstUnread(steps) {
  let read = new Set();
  for (const s of steps) {
    if (s.kind === 'read') read.add(s.r);
    else read = new Set();
  }
  for (let r = 0; r < 64; ++r) if (!read.has(r)) return r;
  return -1;
}

/**
 * The cases of a capture text and every malformed line:
 * { cases: [{ name, group, line, steps, errors, counts }], errors: [{ line, message, text }] }.
 * A step is { kind: 'write' | 'read', r, value, line } or { kind: 'command', word, line }.
 * A malformed line inside a case is in that case's errors as well, and so is
 * what else damages the case (read-backs that stop short, a checksum that does
 * not verify); lines are numbered from 1, and spaces around a line are ignored.
 * `counts` is the text's cases an entry stands for: 1, or for an entry with
 * `outside` set (lines outside any case, cases missing by the text's count),
 * how many; such an entry has no steps and is damaged.
 */
export function parseCaptureText(text) {
  const cases = [];
  const errors = [];
  let group = '';
  let current = null;
  // What the part of the text read so far promises (a header line starts a new part).
  let part = null;
  const newPart = (rule) => { part = { rule, cases: 0, strays: 0, sums: false, fileSum: false, crc: 0, last: 0 }; };
  // Lines outside any case since the last case, group or checksum line of the text: a case's when one is a register or command line.
  let stray = null;
  const endStray = () => { stray = null; };
  const outsideEntry = (number, errors, counts) =>
    ({ name: '', outside: true, group, line: number, steps: [], errors, counts });
  newPart('unstated');
  const lines = text.split('\n');
  const damage = (c, number, message) => {
    c.errors.push({ line: number, message, text: '' });
  };
  const endCase = () => {
    if (current === null) return;
    const c = current;
    current = null;
    const unread = firstUnread(c.steps);
    if (part.cases === 0) {
      if (part.rule === 'unstated') part.rule = unread < 0 ? 'all' : 'partial';
      part.sums = c.sealed;
    }
    if (part.rule === 'all' && unread >= 0) {
      damage(c, c.line, `its read-backs stop short of the 64 this text reads back (r[${unread}] is not read after its last write or command): cut short?`);
    }
    if (part.sums && !c.sealed) damage(c, c.line, 'no checksum line (# crc32) after its read-backs, as the first case has');
    if (!c.sealed && c.reads === 0) for (const p of c.pending) part.crc = crc32(part.crc, `${p}\n`);
    part.cases += 1;
    delete c.pending; delete c.sealed; delete c.crc; delete c.reads; delete c.lastWasRead;
  };
  const endPart = (number) => {
    endCase();
    if (part.sums && !part.fileSum) {
      errors.push({ line: number, message: 'the text ends without its checksum line (# cases N crc32 0x...), which its cases\' checksums call for: cut short?', text: '' });
    }
  };
  for (let i = 0; i < lines.length; ++i) {
    const raw = lines[i].endsWith('\r') ? lines[i].slice(0, -1) : lines[i];
    const line = raw.trim();
    const number = i + 1;
    const parsed = parseLine(line);
    const error = (message) => {
      const e = { line: number, message, text: raw.length > 80 ? `${raw.slice(0, 77)}...` : raw };
      errors.push(e);
      if (current !== null) current.errors.push(e);
      else if (stray === null) stray = { line: number, errors: [e], entry: null };
      else stray.errors.push(e);
      return e;
    };
    let sum;
    switch (parsed.kind) {
      case 'comment':
        if (HEADER.test(line)) {
          endPart(number);
          endStray();
          if (raw === HEADER_ALL || raw === HEADER_PARTIAL) newPart(raw === HEADER_ALL ? 'all' : 'partial');
          else { newPart('unstated'); error(`a header line neither "${HEADER_ALL}" nor "${HEADER_PARTIAL}"`); }
        } else if ((sum = CASE_SUM.exec(line)) !== null) {
          if (sum[1] === undefined || (sum[2] ?? '') !== '') error('a malformed checksum line');
          else if (current === null) error('a checksum line outside a case');
          else if (!current.lastWasRead || current.sealed) damage(current, number, 'a checksum line not right after the case\'s last read-back');
          else {
            current.sealed = true;
            const given = parseInt(sum[1], 16) >>> 0;
            if (given !== current.crc) damage(current, number, `the checksum 0x${hex8(given)} does not verify (its lines give 0x${hex8(current.crc)})`);
          }
        } else if ((sum = FILE_SUM.exec(line)) !== null) {
          endCase();
          endStray();
          if (sum[2] === undefined || sum[3] !== '') error('a malformed checksum line');
          else if (part.fileSum) error('a second checksum line of the text');
          else {
            part.fileSum = true;
            const given = parseInt(sum[2], 16) >>> 0;
            const seen = part.cases + part.strays;
            const counted = Number(sum[1]);
            if (counted !== seen || given !== part.crc) {
              // Fewer cases than it counts, and lines that do not verify: whole cases lost between the others.
              const missing = counted > seen && given !== part.crc ? counted - seen : 0;
              const e = error(`the checksum line says ${sum[1]} cases, crc32 0x${hex8(given)}; its ${seen} ` +
                `${seen === 1 ? 'case gives' : 'cases give'} 0x${hex8(part.crc)}` +
                (missing === 0 ? '' : `: ${missing} ${missing === 1 ? 'case' : 'cases'} missing`));
              if (missing > 0) cases.push(outsideEntry(number, [e], missing));
            }
            endStray();
          }
        } else if (current !== null) {
          current.pending.push(raw);
          current.lastWasRead = false;
        }
        break;
      case 'blank':
      case 'end':
        endCase();
        break;
      case 'group':
        endCase();
        endStray();
        group = parsed.label;
        break;
      case 'test':
        endCase();
        endStray();
        current = { name: parsed.name, group, line: number, steps: [], errors: [], counts: 1, pending: [raw], crc: 0, reads: 0, sealed: false, lastWasRead: false };
        cases.push(current);
        if (part.fileSum) damage(current, number, 'a case after the text\'s checksum line (# cases ...)');
        break;
      case 'write':
      case 'read':
      case 'command':
        if (current === null) { // a case's lines whose Test line is lost or damaged: they stand for that case
          error(`${parsed.kind} outside a case (no "Test" line before it)`);
          if (stray.entry === null) {
            stray.entry = outsideEntry(stray.line, stray.errors, 1);
            cases.push(stray.entry);
            part.strays += 1;
          }
          break;
        }
        if (current.sealed) damage(current, number, 'a line after the case\'s checksum line');
        current.steps.push(parsed.kind === 'command' ? { kind: 'command', word: parsed.word, line: number }
          : { kind: parsed.kind, r: parsed.r, value: parsed.value, line: number });
        current.pending.push(raw);
        current.lastWasRead = parsed.kind === 'read';
        if (parsed.kind === 'read' && !current.sealed) { // the case's lines so far count toward its checksums
          current.reads += 1;
          for (const p of current.pending) {
            current.crc = crc32(current.crc, `${p}\n`);
            part.crc = crc32(part.crc, `${p}\n`);
          }
          current.pending = [];
        }
        break;
      default:
        if (line.startsWith('----')) group = ''; // the cases after a group line that does not parse are of no group
        error(parsed.message);
        if (current !== null) {
          current.pending.push(raw);
          current.lastWasRead = false;
        }
    }
  }
  endPart(lines.length);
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
 * with status 'match', 'differ', 'empty' (nothing read back) or 'damaged' (not run).
 */
export function runCase(gte, c) {
  if (c.errors.length > 0) return { status: 'damaged', differences: [], reads: 0 };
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
export function formatCase(gte, name, values, word) {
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
  lines.push(`GTE ${opText(op)} ${captureName(op)} (sf=${fields[0]}, lm=${fields[1]}, ` +
    `tx=${fields[2]}, vx=${fields[3]}, mx=${fields[4]}${plain ? '' : `, word=${hex(word)}`})`);
  gte.command(word);
  for (let r = 0; r < 64; ++r) lines.push(`< r[${r}] = ${hex(readRegister(gte, r))}`);
  return `${lines.join('\n')}\n`;
}
