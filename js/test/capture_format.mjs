// The register-capture format of gte-replay and gte-vectors, for the tests:
// the playground's reader (js/ has one reader of the format), in the shapes
// the tests use. A damaged file throws, so it cannot pass unread.
import { parseCaptureText, runCase } from '../playground/capture.js';

// The cases of a capture text: { group, name, line, steps, writes: [[r, v]], command, reads: [[r, v]] },
// command being the case's last command word, or null.
export function* parseCaptures(text) {
  const { cases, errors } = parseCaptureText(text);
  if (errors.length > 0) throw new Error(`line ${errors[0].line}: ${errors[0].message}`);
  for (const c of cases) {
    const pairs = (kind) => c.steps.filter((s) => s.kind === kind).map((s) => [s.r, s.value]);
    const commands = c.steps.filter((s) => s.kind === 'command');
    yield { ...c, writes: pairs('write'), reads: pairs('read'), command: commands.length > 0 ? commands.at(-1).word : null };
  }
}

// Runs a case on a coprocessor object; returns the registers read back wrong
// (a case that reads nothing back fails too).
export function replayCase(gte, c) {
  const result = runCase(gte, c);
  const mismatches = result.differences.map(({ r, expected, got }) => ({ r, expected, got }));
  if (result.status === 'empty') mismatches.push({ r: -1, expected: 0, got: 0 });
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
