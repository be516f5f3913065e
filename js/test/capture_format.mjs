// The register-capture format of gte-replay and gte-vectors (tools/capture_format.h),
// read and replayed through the JavaScript API.
//
//   -------------- GTE 0x01 RTPS ...              opens a group of cases
//   Test N
//   > r[i] = 0xVALUE        writes: data 0-31 as r[0..31], control as r[32..63]
//   GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX)  optional, one command
//   < r[i] = 0xVALUE        reads after the command

const REGISTER_LINE = /^([<>]) r\[(\d+)\] = 0x([0-9a-fA-F]{1,8})$/;
const COMMAND_LINE = /^GTE 0x([0-9a-fA-F]+) (\S+) \(sf=(\d), lm=(\d), tx=(\d), vx=(\d), mx=(\d)\)$/;
const GROUP_LINE = /^-+ GTE 0x([0-9a-fA-F]+) (\S+)/;

// The command word of a command line's fields (tx is MVMVA's cv, vx its v).
export function commandWord(op, sf, lm, tx, vx, mx) {
  return (op | (lm << 10) | (tx << 13) | (vx << 15) | (mx << 17) | (sf << 19)) >>> 0;
}

function* lines(text) {
  let start = 0;
  let number = 1;
  while (start < text.length) {
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    yield [text.slice(start, text[end - 1] === '\r' ? end - 1 : end), number++];
    start = end + 1;
  }
}

// The cases of a capture file: { group, name, line, writes: [[r, v]], command, reads: [[r, v]] }.
// Throws on a line the format does not have, so a damaged file cannot pass unread.
export function* parseCaptures(text) {
  let group = '(no group)';
  let current = null;
  for (const [line, number] of lines(text)) {
    let m;
    if ((m = REGISTER_LINE.exec(line)) !== null) {
      const r = Number(m[2]);
      if (current === null || r >= 64) throw new Error(`line ${number}: register line outside a case or r[${r}]`);
      (m[1] === '>' ? current.writes : current.reads).push([r, parseInt(m[3], 16)]);
    } else if (line.startsWith('Test ')) {
      if (current !== null) yield current;
      current = { group, name: line.slice(5), line: number, writes: [], command: null, reads: [] };
    } else if ((m = COMMAND_LINE.exec(line)) !== null) {
      if (current === null) throw new Error(`line ${number}: command outside a case`);
      const [op, , sf, lm, tx, vx, mx] = [parseInt(m[1], 16), m[2], ...m.slice(3).map(Number)];
      current.command = commandWord(op, sf, lm, tx, vx, mx);
    } else if ((m = GROUP_LINE.exec(line)) !== null) {
      if (current !== null) yield current;
      current = null;
      group = `0x${m[1].toLowerCase()} ${m[2]}`;
    } else if (line === '' || line.startsWith('====')) {
      if (current !== null) yield current;
      current = null;
    } else {
      throw new Error(`line ${number}: unrecognised line ${JSON.stringify(line.slice(0, 60))}`);
    }
  }
  if (current !== null) yield current;
}

// Runs a case on a coprocessor object; returns the registers read back wrong
// (a case that reads nothing back fails too).
export function replayCase(gte, c) {
  gte.reset();
  for (const [r, v] of c.writes) {
    if (r < 32) gte.writeData(r, v);
    else gte.writeCtrl(r - 32, v);
  }
  if (c.command !== null) gte.command(c.command);
  const mismatches = [];
  for (const [r, expected] of c.reads) {
    const got = r < 32 ? gte.readData(r) : gte.readCtrl(r - 32);
    if (got !== expected) mismatches.push({ r, expected, got });
  }
  if (c.reads.length === 0) mismatches.push({ r: -1, expected: 0, got: 0 });
  return mismatches;
}

// "0x01 RTPS, Test 7 (line 12): r[14] expected 0x... got 0x..."
export function describeFailure(c, mismatches) {
  const hex = (v) => `0x${v.toString(16).padStart(8, '0')}`;
  const regs = mismatches.slice(0, 4).map((m) => (m.r < 0 ? 'nothing read back' : `r[${m.r}] expected ${hex(m.expected)} got ${hex(m.got)}`));
  return `${c.group}, Test ${c.name} (line ${c.line}): ${regs.join('; ')}`;
}

// Replays every case; returns { cases, passed, byGroup: Map(group -> [passed, cases]), failures: [text] }.
export function replayAll(gte, text, onCase = () => {}) {
  const byGroup = new Map();
  const failures = [];
  let cases = 0;
  let passed = 0;
  for (const c of parseCaptures(text)) {
    const mismatches = replayCase(gte, c);
    onCase(c);
    const counts = byGroup.get(c.group) ?? [0, 0];
    counts[1] += 1;
    cases += 1;
    if (mismatches.length === 0) {
      counts[0] += 1;
      passed += 1;
    } else if (failures.length < 10) {
      failures.push(describeFailure(c, mismatches));
    }
    byGroup.set(c.group, counts);
  }
  return { cases, passed, byGroup, failures };
}
