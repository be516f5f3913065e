// The playground's own modules in Node: its capture-format reader against
// malformed text and cases with several commands (captures.test.mjs runs it
// over the hardware captures), and the links that carry its state.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createGte, CTRL, DATA, FLAG } from '../src/node.js';
import { crc32, formatCase, parseCaptureText, readRegister, runCase } from '../playground/capture.js';
import { registers } from '../playground/names.js';
import { decodeState, encodeState } from '../playground/share.js';

test('malformed lines are reported by number with the reason, inside and outside cases', () => {
  const cases = [
    ['Test 1\n> r[0] = 0x1\nGTE 0x01 RTPS (sf=1, lm=0)\n< r[0] = 0x1', 3, /^malformed command line/],
    ['Test 1\n> r[64] = 0x0', 2, /^r\[64\] is no register/],
    ['Test 1\n< r[3] = 0xZZ', 2, /^malformed register line/],
    ['Test 1\n< r[3] = 0x123456789', 2, /^malformed register line/],
    ['> r[0] = 0x00000001', 1, /^write outside a case/],
    ['\n\nGTE 0x01 RTPS (sf=1, lm=0, tx=0, vx=0, mx=0)', 3, /^command outside a case/],
    ['Test 1\nGTE 0x01 RTPS (sf=2, lm=0, tx=0, vx=0, mx=0)', 2, /^command field out of range/],
    ['Test 1\nGTE 0x40 X (sf=0, lm=0, tx=0, vx=0, mx=0)', 2, /^command field out of range/],
    ['Test 1\nGTE 0x01 RTPS (sf=1, lm=0, tx=0, vx=0, mx=0, word=0x00080002)', 2, /^command word 0x00080002 does not hold opcode 0x1/],
    ['---- no opcode here', 1, /^group header without/],
    ['Test 1\n< r[0] = 0x0\nr[1] = 0x0', 3, /^unrecognised line/],
    ['Test 1\r\n< r[0] = 0x0\r\nwhere it differs:', 3, /^unrecognised line/],
  ];
  for (const [text, line, message] of cases) {
    const { errors, cases: parsed } = parseCaptureText(text);
    assert.equal(errors.length, 1, text);
    assert.equal(errors[0].line, line, text);
    assert.match(errors[0].message, message, text);
    if (parsed.length > 0) assert.deepEqual(parsed[0].errors, errors, 'the case holding the line is marked');
  }
  const many = parseCaptureText('junk 1\nTest 1\njunk 3\n< r[0] = 0x0\n\njunk 6\n');
  assert.deepEqual(many.errors.map((e) => e.line), [1, 3, 6]);
  assert.equal(many.cases[0].errors.length, 1);
});

// A small file with checksum lines, their CRC-32s computed by zlib (tests/golden/checksummed.log).
const checksummed = readFileSync(fileURLToPath(new URL('../../tests/golden/checksummed.log', import.meta.url)), 'latin1');

test('damage is its own verdict: a changed or lost line, read-backs cut short, a checksum that does not verify', async () => {
  const gte = await createGte();
  const verdicts = (text) => parseCaptureText(text).cases.map((c) => runCase(gte, c).status);
  const reasons = (text) => parseCaptureText(text).cases.flatMap((c) => c.errors.map((e) => e.message));
  assert.equal(crc32(0, '123456789'), 0xcbf43926, 'zlib\'s CRC-32');
  assert.deepEqual(parseCaptureText(checksummed).errors, []);
  assert.deepEqual(verdicts(checksummed), ['match', 'match']);

  const lines = checksummed.split('\n');
  const changed = lines.map((l, i) => (i === 49 ? l.replace(/.$/, (d) => (d === '0' ? '1' : '0')) : l)).join('\n');
  assert.deepEqual(verdicts(changed), ['damaged', 'match'], 'a value changed so that the line still reads');
  assert.match(reasons(changed)[0], /^the checksum 0x[0-9a-f]{8} does not verify/);
  assert.match(parseCaptureText(changed).errors[0].message, /^the checksum line says 2 cases, crc32 0x4f983eda; its 2 cases give/);
  assert.deepEqual(verdicts(lines.filter((_, i) => i !== 49).join('\n')), ['damaged', 'match'], 'a line lost');
  const cut = lines.slice(0, 200).join('\n'); // inside the second case's read-backs
  assert.deepEqual(verdicts(cut), ['match', 'damaged']);
  assert.match(reasons(cut).join('|'), /its read-backs stop short of the 64/);
  assert.match(parseCaptureText(cut).errors.at(-1).message, /^the text ends without its checksum line/);

  // Without checksums: the header, or the first case reading all 64 back, makes read-backs that stop short damage.
  const plain = lines.filter((l) => !l.startsWith('# crc32') && !l.startsWith('# cases'));
  const plainCut = plain.slice(0, plain.findIndex((l) => l === 'Test 2') + 100).join('\n');
  assert.deepEqual(verdicts(plainCut), ['match', 'damaged']);
  assert.deepEqual(verdicts(plainCut.replace('# psx-gte-captures: read-backs all', '# psx-gte-captures: read-backs partial')),
    ['match', 'match'], 'partial: a case may read back fewer');
  assert.deepEqual(verdicts('Test 1\n> r[13] = 0x10\nGTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)\n< r[24] = 0x0\n'), ['match'],
    'a first case that reads back a few sets no rule');
  assert.deepEqual(parseCaptureText('# cases where IR1 saturates\n# crc32 of nothing: a note\nTest 1\n< r[0] = 0x0\n').errors, [],
    'comments that only start like checksum lines');
  assert.match(parseCaptureText('Test 1\n< r[0] = 0x0\n# crc32 0x1234\n').cases[0].errors[0]?.message ?? '', /^a malformed checksum line/);
});

test('the counts add up to the cases the text holds: none made up by the checksum line, lost ones missing', async () => {
  const gte = await createGte();
  // [what, text, verdicts, the text's cases they stand for]
  const lines = checksummed.split('\n');
  const second = lines.indexOf('-------------- GTE 0x2d AVSZ3 (seed = 7)');
  const fileSum = lines.findIndex((l) => l.startsWith('# cases'));
  const shapes = [
    ['a character lost in a value', lines.map((l, i) => (i === 49 ? l.slice(0, -1) : l)).join('\n'), ['damaged', 'match'], 2],
    ['a line lost', lines.filter((_, i) => i !== 49).join('\n'), ['damaged', 'match'], 2],
    ['a whole case lost', [...lines.slice(0, second), ...lines.slice(fileSum - 1)].join('\n'), ['match', 'damaged'], 2],
    ['a garbled Test line', checksummed.replace('\nTest 2\n', '\nTst 2\n'), ['match', 'damaged'], 2],
    ['a Test line lost', checksummed.replace('\nTest 2\n', '\n'), ['match', 'damaged'], 2],
    ['a line outside a case that holds no case\'s', `junk\n\n${checksummed}`, ['match', 'match'], 2],
  ];
  for (const [what, text, verdicts, holds] of shapes) {
    const { cases, errors } = parseCaptureText(text);
    assert.deepEqual(cases.map((c) => runCase(gte, c).status), verdicts, what);
    assert.equal(cases.reduce((n, c) => n + c.counts, 0), holds, what);
    assert.ok(errors.length > 0, `${what}: named`);
  }
  const lost = parseCaptureText(shapes[2][1]).cases[1];
  assert.equal(lost.outside, true);
  assert.match(lost.errors[0].message, /^the checksum line says 2 cases, crc32 0x4f983eda; its 1 case gives 0x[0-9a-f]{8}: 1 case missing$/);
  assert.match(parseCaptureText(shapes[3][1]).cases[1].errors[0].message, /^unrecognised line/);
});

test('group and command lines name their opcode as the writers do', () => {
  const cases = [
    ['-------------- GTE 0x1ff RTPS (seed = 1)', /^group header opcode 0x1ff out of range/],
    ['-------------- GTE 0x06 RTPS (seed = 1)', /^group header opcode 0x06 is NCLIP, not RTPS/],
    ['-------------- GTE 0x40 RTPS', /^group header opcode 0x40 is ---, not RTPS/],
    ['Test 1\nGTE 0x06 RTPS (sf=0, lm=0, tx=0, vx=0, mx=0)', /^opcode 0x06 is NCLIP, not RTPS/],
    ['Test 1\nGTE 0x00 NOP (sf=0, lm=0, tx=0, vx=0, mx=0)', /^opcode 0x00 is UNRECOGNISED, not NOP/],
  ];
  for (const [text, message] of cases) {
    const { errors } = parseCaptureText(text);
    assert.equal(errors.length, 1, text);
    assert.match(errors[0].message, message, text);
  }
  assert.deepEqual(parseCaptureText('-------------- GTE 0x40 --- (moves)\n-------------- GTE 0x3c UNRECOGNISED\n').errors, []);
});

test('comments: whole lines anywhere, inside a case too, and a "# text" after a register or command line', async () => {
  const gte = await createGte();
  const text = [
    '# written by hand',
    'Test 1',
    '  # a comment inside the case leaves it open',
    '> r[13] = 0x00000010   # SXY1',
    '> r[14] = 0x00100000#SXY2, no space',
    'GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)   # 256',
    '< r[24] = 0x00000100 # MAC0',
  ].join('\n');
  const { cases, errors } = parseCaptureText(text);
  assert.deepEqual(errors, []);
  assert.deepEqual(cases[0].steps.map((s) => s.kind), ['write', 'write', 'command', 'read']);
  assert.deepEqual(runCase(gte, cases[0]), { status: 'match', differences: [], reads: 1 });
  const bad = parseCaptureText('Test 1\n< r[0] = 0x0 junk # then a comment');
  assert.match(bad.errors[0]?.message ?? '', /^malformed register line/, 'text before the # is still read');
});

test('a case\'s lines apply in order: commands, whole words and reads between them', async () => {
  const gte = await createGte();
  // NCLIP of (0, 0), (16, 0), (0, 16) is 256; the SXYP write pushes the FIFO to
  // (16, 0), (0, 16), (0, 32), whose NCLIP is 16 * 16 - 16 * 32 = -256.
  const text = [
    '-------------- GTE 0x06 NCLIP (a host log)',
    'Test two commands',
    '> r[13] = 0x00000010',
    '> r[14] = 0x00100000',
    'GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0)',
    '< r[24] = 0x00000100',
    '> r[15] = 0x00200000',
    'GTE 0x06 NCLIP (sf=0, lm=0, tx=0, vx=0, mx=0, word=0x4a000006)',
    '< r[24] = 0xffffff00',
    '< r[12] = 0x00000010',
  ].join('\n');
  const { cases, errors } = parseCaptureText(text);
  assert.deepEqual(errors, []);
  assert.equal(cases[0].group, '0x06 NCLIP');
  assert.deepEqual(cases[0].steps.filter((s) => s.kind === 'command').map((s) => s.word), [0x06, 0x4a000006]);
  assert.deepEqual(runCase(gte, cases[0]), { status: 'match', differences: [], reads: 3 });

  const flipped = parseCaptureText(text.replace('< r[24] = 0x00000100', '< r[24] = 0x00000101')).cases[0];
  assert.deepEqual(runCase(gte, flipped).differences, [{ r: 24, line: 6, expected: 0x101, got: 0x100 }]);
  assert.equal(runCase(gte, parseCaptureText('Test 1\n> r[0] = 0x1\n').cases[0]).status, 'empty');
});

test('a state written out as a case replays to the same reads', async () => {
  const gte = await createGte();
  const values = Array.from({ length: 64 }, (_, r) => (r === 32 + CTRL.FLAG ? 0 : Math.imul(r + 7, 0x9e3779b9) >>> 0));
  for (const word of [0x0048_0012, 0x4a28_0030 | 0x00f0_0000]) { // MVMVA; RTPT with ignored bits set
    const text = formatCase(gte, 'x', values, word);
    const { cases, errors } = parseCaptureText(text);
    assert.deepEqual(errors, []);
    assert.equal(cases[0].steps.find((s) => s.kind === 'command').word, word >>> 0);
    assert.equal(runCase(gte, cases[0]).status, 'match');
    assert.equal(cases[0].steps.filter((s) => s.kind === 'read').length, 64);
  }
  assert.match(formatCase(gte, 'x', values, 0x4a280030), /^GTE 0x30 RTPT \(sf=1, lm=0, tx=0, vx=0, mx=0, word=0x4a280030\)$/m);
  assert.match(formatCase(gte, 'x', values, 0x80030), /^GTE 0x30 RTPT \(sf=1, lm=0, tx=0, vx=0, mx=0\)$/m);
});

test('a link restores every stored word, the command and whether to run it; what it cannot read is named', async () => {
  const gte = await createGte();
  const words = Uint32Array.from({ length: 64 }, (_, r) => (r % 3 === 0 ? 0 : Math.imul(r + 1, 0x85ebca6b) >>> 0));
  words[32 + CTRL.FLAG] = (FLAG.ERROR | FLAG.DIV_OVERFLOW) >>> 0;
  const hash = encodeState(words, 0x4a180001);
  assert.ok(!hash.includes('VXY0='), 'registers at 0 are left out');
  const back = decodeState(hash);
  assert.deepEqual(back, { words, word: 0x4a180001, run: false, problems: [] });
  assert.deepEqual(decodeState(encodeState(words, 0x4a180001, true)), { words, word: 0x4a180001, run: true, problems: [] },
    'a link made after Run says to run the command');
  assert.equal(decodeState('#run=1&VXY0=1').run, false, 'run needs a command word');
  gte.loadState(back.words);
  assert.equal(readRegister(gte, 32 + CTRL.FLAG), words[32 + CTRL.FLAG]);

  assert.equal(decodeState(''), null);
  assert.equal(decodeState('#'), null);
  const bad = decodeState('#w=80001&SXY2=aa0104&NOPE=1&IR1=xyz&%E0%A4%A=1&H');
  assert.equal(bad.word, 0x80001);
  assert.equal(bad.words[DATA.SXY2], 0xaa0104);
  assert.equal(bad.words.filter((w) => w !== 0).length, 1);
  assert.deepEqual(bad.problems, ['NOPE is no register', 'IR1: "xyz" is not 1-8 hex digits',
    '"%E0%A4%A=1" is not readable', 'H: "" is not 1-8 hex digits']);
  assert.equal(new Set(registers.map((r) => r.name)).size, 64, 'names are keys: data and control names never clash');
});
