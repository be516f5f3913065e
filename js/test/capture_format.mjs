// The register-capture format of gte-replay and gte-vectors, for the tests,
// read with the playground's reader (js/ has one reader of the format). A
// damaged file throws, so it cannot pass unread.
import { parseCaptureText, runCase } from '../playground/capture.js';
import { hex8 } from '../playground/names.js';

// The cases of a capture text, as the reader gives them.
export function parseCaptures(text) {
  const { cases, errors } = parseCaptureText(text);
  if (errors.length > 0) throw new Error(`line ${errors[0].line}: ${errors[0].message}`);
  return cases;
}

// "0x01 RTPS, Test 7 (line 12): r[14] expected 0x... got 0x...", from runCase's result.
export function describeFailure(c, { status, differences }) {
  const regs = status === 'empty' ? ['nothing read back']
    : differences.slice(0, 4).map((d) => `r[${d.r}] expected 0x${hex8(d.expected)} got 0x${hex8(d.got)}`);
  return `${c.group}, Test ${c.name} (line ${c.line}): ${regs.join('; ')}`;
}

// Replays every case (a case that reads nothing back fails too); returns
// { cases, passed, byGroup: Map(group -> [passed, cases]), failures: [text], steps }.
export function replayAll(gte, text) {
  const byGroup = new Map();
  const failures = [];
  let passed = 0;
  let steps = 0;
  const cases = parseCaptures(text);
  for (const c of cases) {
    const result = runCase(gte, c);
    steps += c.steps.length;
    const counts = byGroup.get(c.group) ?? [0, 0];
    counts[1] += 1;
    if (result.status === 'match') {
      counts[0] += 1;
      passed += 1;
    } else if (failures.length < 10) {
      failures.push(describeFailure(c, result));
    }
    byGroup.set(c.group, counts);
  }
  return { cases: cases.length, passed, byGroup, failures, steps };
}
