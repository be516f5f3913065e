// The playground in Debian's chromium, driven by playwright-core: registers
// written and RTPS run through the page, pasted cases, malformed text, the
// scene's canvas, shared links and the two layouts. Screenshots go to build/.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { commandCycles, createGte, CTRL, DATA, FLAG } from '../../src/node.js';
import { formatCase, readRegister, writeRegister } from '../../playground/capture.js';
import { flagNames, FLAG_R, hex8, registerNumber } from '../../playground/names.js';
import { renderFrame, START, torus, WORDS } from '../../playground/scene.js';
import { startServer } from '../server.mjs';

const CHROMIUM = '/usr/bin/chromium';
const packageDir = fileURLToPath(new URL('../..', import.meta.url));
const buildDir = join(packageDir, 'build');
const capturesPath = fileURLToPath(new URL('../../../../shared/hw/gte-captures.log', import.meta.url));
const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };

if (!existsSync(CHROMIUM)) throw new Error(`no browser at ${CHROMIUM}: apt-get install chromium`);
if (!existsSync(join(packageDir, 'dist', 'psx_gte.wasm'))) throw new Error('no dist/psx_gte.wasm: run npm run build first');

let server;
let profile;
let browser;
before(async () => {
  mkdirSync(buildDir, { recursive: true });
  server = await startServer();
  profile = mkdtempSync(join(tmpdir(), 'psx-gte-chromium-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: DESKTOP,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});
after(async () => {
  await browser?.close();
  server?.child.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A page at the playground (with a hash), ready; finish() closes it and checks
// that it raised no error, asked nothing of another origin and fetched nothing
// once loaded (so it works offline from then on).
async function open(hash = '', viewport = DESKTOP) {
  const page = await browser.newPage();
  await page.setViewportSize(viewport);
  const problems = [];
  const requests = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(`${server.origin}/playground/${hash}`);
  await page.waitForSelector('body[data-ready]');
  const loaded = requests.length;
  page.finish = async () => {
    await page.close();
    assert.deepEqual(problems, []);
    assert.deepEqual(requests.filter((u) => !u.startsWith(`${server.origin}/`)), [], 'nothing outside the server');
    assert.deepEqual(requests.slice(loaded), [], 'nothing fetched once loaded');
  };
  return page;
}

const cell = (page, r) => page.locator(`#reg-${r} input`);
const allCells = (page) => page.$$eval('.registers tbody input', (inputs) => inputs.map((i) => i.value));

async function write(page, name, value) {
  const input = cell(page, registerNumber(name));
  await input.fill(hex8(value));
  await input.press('Enter');
}

// The README's first example: identity rotation, H 1000, screen centre (160, 120), vertex (x, 50, 1000).
const example = (x) => [
  ['RT11RT12', 0x1000], ['RT22RT23', 0x1000], ['RT33', 0x1000], ['H', 1000],
  ['OFX', 160 << 16], ['OFY', 120 << 16], ['VXY0', (50 << 16) | x], ['VZ0', 1000],
];

// The 64 registers as the package reads them after these writes and command.
async function modelReads(writes, word) {
  const gte = await createGte();
  for (const [name, value] of writes) writeRegister(gte, registerNumber(name), value);
  const before = Array.from({ length: 64 }, (_, r) => readRegister(gte, r));
  gte.command(word);
  const after = Array.from({ length: 64 }, (_, r) => readRegister(gte, r));
  gte.dispose();
  return { before, after };
}

test('registers written and RTPS run through the page give the package\'s results', async () => {
  const page = await open();
  await page.click('#reset');
  assert.deepEqual(await allCells(page), Array(64).fill('00000000'));
  for (const [name, value] of example(100)) await write(page, name, value);
  await page.selectOption('#op', { label: 'RTPS (0x01)' });
  await page.check('#sf');
  assert.equal(await page.inputValue('#word'), '00080001');
  assert.equal(await page.textContent('#disasm'), 'RTPS sf=1 lm=0');
  assert.equal(await page.textContent('#cycles'), '15 cycles');
  await page.press('#word', 'Enter'); // Run from the keyboard

  const { before, after } = await modelReads(example(100), 0x80001);
  assert.deepEqual(await allCells(page), after.map(hex8));
  assert.equal(await page.inputValue(`#reg-${DATA.SXY2} input`), '00aa0104', 'the README\'s 260, 170');
  assert.equal(await page.textContent(`#reg-${DATA.SXY2} [data-element="SX2"]`), '260');
  assert.equal(await page.textContent(`#reg-${DATA.SXY2} [data-element="SY2"]`), '170');
  assert.equal(await page.textContent(`#reg-${32 + CTRL.RT11RT12} [data-element="RT11"]`), '4096');
  const changed = await page.$$eval('.registers tr.changed', (rows) => rows.map((r) => Number(r.dataset.r)));
  assert.deepEqual(changed, after.flatMap((v, r) => (v !== before[r] ? [r] : [])));
  assert.ok(changed.includes(DATA.SXY2) && changed.includes(DATA.SZ3));
  assert.match(await page.textContent('#last-run'), /^RTPS sf=1 lm=0: 15 cycles; changed .*SXY2/);
  await page.screenshot({ path: join(buildDir, 'playground-rtps.png') });

  // A vertex far to the right: SX2 saturates, and FLAG shows it by name with the summary bit.
  await write(page, 'VXY0', (50 << 16) | 2000);
  await page.click('#run');
  const saturated = (await modelReads(example(2000), 0x80001)).after[FLAG_R];
  assert.ok((saturated & FLAG.SX2_SAT) !== 0 && (saturated & FLAG.ERROR) !== 0);
  assert.equal(await page.textContent('#flag-word'), `0x${hex8(saturated)}`);
  assert.deepEqual(await page.$$eval('#flag-bits li.set', (items) => items.map((i) => i.dataset.flag)), flagNames(saturated));
  assert.match(await page.textContent('#flag-rule'), /Set now by SX2_SAT\.$/);
  assert.equal(await page.$$eval('#flag-bits li', (items) => items.length), 20);

  // Undo goes back to the state the first RTPS left.
  assert.equal(await page.textContent('#undo'), 'Undo RTPS sf=1 lm=0');
  await page.click('#undo');
  await page.click('#undo');
  assert.equal(await page.inputValue(`#reg-${DATA.SXY2} input`), '00aa0104');
  assert.equal(await page.inputValue(`#reg-${DATA.VXY0} input`), '00320064');
  await page.finish();
});

test('a pasted case with one result bit flipped is marked as differing, the register named', async (t) => {
  const gte = await createGte();
  const values = (x) => {
    const v = Array(64).fill(0);
    for (const [name, value] of example(x)) v[registerNumber(name)] = value;
    return v;
  };
  const matching = formatCase(gte, '1', values(100), 0x80001, 'RTPS');
  const sxyFlipped = formatCase(gte, '2', values(100), 0x80001, 'RTPS')
    .replace(`< r[${DATA.SXY2}] = 0x00aa0104`, `< r[${DATA.SXY2}] = 0x00aa0184`);
  const saturated = formatCase(gte, '3', values(2000), 0x80001, 'RTPS');
  const flagLine = new RegExp(`^< r\\[${FLAG_R}\\] = 0x([0-9a-f]{8})$`, 'm');
  const flag = parseInt(flagLine.exec(saturated)[1], 16);
  const flagFlipped = saturated.replace(flagLine, `< r[${FLAG_R}] = 0x${hex8(flag ^ FLAG.SX2_SAT)}`);
  assert.notEqual(sxyFlipped, matching);
  assert.notEqual(flagFlipped, saturated);

  const page = await open();
  await page.fill('#case-text', `-------------- GTE 0x01 RTPS (from a test)\n${matching}\n${sxyFlipped}\n${flagFlipped}`);
  await page.press('#case-text', 'Control+Enter');
  assert.equal(await page.textContent('#case-summary'), '3 cases: 1 match, 2 differs.');
  assert.deepEqual(await page.$$eval('#case-list li', (items) => items.map((i) => i.dataset.status)), ['match', 'differ', 'differ']);
  assert.match(await page.textContent('#case-list li:nth-child(2)'), /Test 2 \(line \d+\): SXY2$/);

  // The first differing case is shown: SXY2 expected against got.
  const rows = () => page.$$eval('#case-detail .differences tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  assert.deepEqual((await rows()).map((r) => r.slice(1)), [[`SXY2 r[${DATA.SXY2}]`, '0x00aa0184', '0x00aa0104', '']]);
  await page.click('#case-list li:nth-child(3) button');
  assert.deepEqual((await rows()).map((r) => r.slice(1)),
    [[`FLAG r[${FLAG_R}]`, `0x${hex8(flag ^ FLAG.SX2_SAT)}`, `0x${hex8(flag)}`, 'got, not expected: SX2_SAT']]);

  // Opening a case loads its writes and command into the registers.
  await page.click('#case-detail .open-case');
  assert.equal(await page.inputValue(`#reg-${DATA.VXY0} input`), hex8((50 << 16) | 2000));
  assert.equal(await page.inputValue('#word'), '00080001');

  await t.test('the hardware captures pasted in give 1,150 matches', { skip: !existsSync(capturesPath) && 'no hardware captures' }, async () => {
    await page.$eval('#case-text', (area, text) => { area.value = text; }, readFileSync(capturesPath, 'latin1'));
    await page.click('#case-run');
    assert.equal(await page.textContent('#case-summary'), '1150 cases: 1150 match.');
    assert.equal(await page.textContent('#case-errors'), '');
  });
  await page.finish();
});

test('malformed text gets a message naming each line, and its case is not run', async () => {
  const page = await open();
  await page.fill('#case-text', [
    'Test 1',
    '> r[0] = 0x00000001',
    'GTE 0x01 RTPS (sf=1, lm=0)',
    '< r[0] = 0x00000001',
    '',
    'Test 2',
    '< r[0] = 0x00000000',
    'where it differs:    theirs      ours',
  ].join('\n'));
  await page.click('#case-run');
  assert.deepEqual(await page.$$eval('#case-errors p', (ps) => ps.map((p) => p.textContent)), [
    'line 3: malformed command line: expected "GTE 0xOP NAME (sf=S, lm=L, tx=T, vx=V, mx=M)": "GTE 0x01 RTPS (sf=1, lm=0)"',
    'line 8: unrecognised line: "where it differs:    theirs      ours"',
  ]);
  assert.deepEqual(await page.$$eval('#case-list li', (items) => items.map((i) => i.dataset.status)), ['malformed', 'malformed']);
  assert.match(await page.textContent('#case-detail'), /line 3: malformed command line/);

  await page.fill('#case-text', 'no case here');
  await page.click('#case-run');
  assert.match(await page.textContent('#case-errors'), /^line 1: unrecognised line/);
  assert.equal(await page.textContent('#case-summary'), 'No case could be read.');
  await page.finish();
});

// A digest of the canvas's pixels and how many colours they hold.
const canvasPixels = (page) => page.$eval('#scene', (canvas) => {
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const colours = new Set();
  let hash = 0x811c9dc5;
  for (let i = 0; i < data.length; i += 4) {
    const pixel = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    colours.add(pixel);
    hash = Math.imul(hash ^ pixel, 16777619);
  }
  return { hash: hash >>> 0, colours: colours.size };
});

async function nextFrame(page, frame) {
  await page.waitForFunction((n) => Number(document.getElementById('scene-status').dataset.frame) > n, frame);
  return Number(await page.getAttribute('#scene-status', 'data-frame'));
}

test('the scene draws, and changes after a drag, a key and the precise toggle', async () => {
  const page = await open();
  let frame = await nextFrame(page, 0);
  const first = await canvasPixels(page);
  assert.ok(first.colours > 50, `the canvas holds ${first.colours} colours`);

  // The first frame's commands and cycles are those of the same frame run in Node.
  const gte = await createGte();
  const expected = renderFrame(gte, torus(), { ...START, precise: false }).stats;
  const status = await page.$eval('#scene-status', (s) => ({ ...s.dataset, text: s.textContent }));
  assert.deepEqual(JSON.parse(status.counts), expected.counts);
  assert.equal(expected.counts.RTPT, 400);
  assert.ok(expected.drawn > 100 && expected.drawn < 300);
  const cycles = Object.entries(expected.counts).reduce((sum, [name, n]) => sum + n * commandCycles(WORDS[name]), 0);
  assert.equal(Number(status.cycles), cycles);
  assert.match(status.text, new RegExp(`^${expected.drawn} of 400 triangles drawn · ${expected.commands} commands \\(RTPT 400, ` +
    `NCLIP 400, AVSZ3 ${expected.drawn}, NCCT ${expected.drawn}\\) · ${cycles.toLocaleString('en')} console cycles ` +
    `\\(\\d+\\.\\d\\d ms at 33\\.8688 MHz\\) · \\d+\\.\\d\\d ms in the model$`));
  await page.locator('.panel.scene').screenshot({ path: join(buildDir, 'playground-scene.png') });

  const box = await page.locator('#scene').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2 + 10, { steps: 4 });
  await page.mouse.up();
  frame = await nextFrame(page, frame);
  const dragged = await canvasPixels(page);
  assert.notEqual(dragged.hash, first.hash, 'a drag turns the mesh');

  await page.focus('#scene');
  await page.keyboard.press('ArrowLeft');
  frame = await nextFrame(page, frame);
  const keyed = await canvasPixels(page);
  assert.notEqual(keyed.hash, dragged.hash, 'an arrow key turns it');

  const counts = await page.getAttribute('#scene-status', 'data-counts');
  await page.check('#precise');
  frame = await nextFrame(page, frame);
  const precise = await canvasPixels(page);
  assert.notEqual(precise.hash, keyed.hash, 'sub-pixel corners move the edges');
  assert.equal(await page.getAttribute('#scene-status', 'data-counts'), counts, 'the same triangles, culled by the same NCLIP');
  await page.uncheck('#precise');
  frame = await nextFrame(page, frame);
  assert.equal((await canvasPixels(page)).hash, keyed.hash, 'and back to SX2/SY2 gives the same picture');
  await page.finish();
});

test('a shared link opens with the registers and command it was made with', async () => {
  const page = await open();
  await write(page, 'L11L12', 0xf0001234);
  await write(page, 'IR1', 0x7fff);
  await page.selectOption('#op', { label: 'MVMVA (0x12)' });
  await page.selectOption('#mx', { label: 'LLM (1)' });
  await page.selectOption('#v', { label: 'IR (3)' });
  await page.check('#lm');
  assert.equal(await page.textContent('#disasm'), 'MVMVA sf=1 lm=1 mx=LLM v=IR cv=TR');
  await page.click('#run');
  const cells = await allCells(page);
  const word = await page.inputValue('#word');
  const link = page.url();
  assert.match(link, /#w=[0-9a-f]+&/);
  await page.finish();

  const opened = await open(new URL(link).hash);
  assert.deepEqual(await allCells(opened), cells);
  assert.equal(await opened.inputValue('#word'), word);
  assert.equal(await opened.textContent('#disasm'), 'MVMVA sf=1 lm=1 mx=LLM v=IR cv=TR');
  assert.equal(await opened.textContent('#notice'), 'Registers and command restored from the link.');
  await opened.finish();

  // Written by hand: what it cannot read is named and left out.
  const typed = await open('#w=4a180001&VXY0=320064&H=3e8&NOPE=5&IR1=xyz');
  assert.equal(await typed.inputValue(`#reg-${DATA.VXY0} input`), '00320064');
  assert.equal(await typed.inputValue(`#reg-${32 + CTRL.H} input`), '000003e8');
  assert.equal(await typed.inputValue(`#reg-${DATA.IR1} input`), '00000000');
  assert.equal(await typed.inputValue('#word'), '4a180001');
  assert.equal(await typed.textContent('#notice'), 'The link\'s NOPE is no register; IR1: "xyz" is not 1-8 hex digits: left out.');

  // A link pasted into the address of an open page replaces its state.
  await typed.evaluate(() => { location.hash = '#w=6&MAC0=ff'; });
  await typed.waitForFunction(() => document.getElementById('word').value === '00000006');
  assert.equal(await typed.inputValue(`#reg-${DATA.VXY0} input`), '00000000');
  assert.equal(await typed.inputValue(`#reg-${DATA.MAC0} input`), '000000ff');
  assert.equal(await typed.textContent('#disasm'), 'NCLIP');
  await typed.finish();
});

test('the page fits 1280x800 and a phone\'s width without sideways scrolling', async () => {
  for (const viewport of [DESKTOP, PHONE]) {
    const page = await open('', viewport);
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= viewport.width, `${viewport.width}x${viewport.height}: ${width} px wide`);
    const canvas = await page.locator('#scene').boundingBox();
    assert.ok(canvas.width >= 320 && canvas.width <= viewport.width, `canvas ${canvas.width} px`);
    await page.finish();
  }
});
