// The playground in Debian's chromium, driven by playwright-core: registers
// written and RTPS run through the page, decoded values, pasted cases and
// their differing elements, malformed text, the scene and its comparison of
// SX2/SY2 with the precise hook, shared links, the layouts, contrast and what
// the page costs to load. Screenshots go to build/ (and docs/ with
// PSX_GTE_SCREENSHOTS=docs).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { commandCycles, createGte, CTRL, DATA, FLAG } from '../../src/node.js';
import { formatCase, readRegister, writeRegister } from '../../playground/capture.js';
import { flagNames, FLAG_R, hex8, registerNumber } from '../../playground/names.js';
import { renderFrame, START, torus, WORDS } from '../../playground/scene.js';
import { SPIN_STEP } from '../../playground/view-scene.js';
import { startServer } from '../server.mjs';
import { DESKTOP, launch } from './chromium.mjs';
import { allCells, openPlayground } from './playground-page.mjs';

const packageDir = fileURLToPath(new URL('../..', import.meta.url));
const buildDir = join(packageDir, 'build');
const capturesPath = fileURLToPath(new URL('../../../../shared/hw/gte-captures.log', import.meta.url));
const PHONE = { width: 390, height: 844 };
const WIDE = { width: 1920, height: 1080 };
// Where the screenshots of the page after Run and of the comparison go besides build/.
const screenshotDir = process.env.PSX_GTE_SCREENSHOTS === 'docs' ? join(packageDir, '..', 'docs') : null;

if (!existsSync(join(packageDir, 'dist', 'psx_gte.wasm'))) throw new Error('no dist/psx_gte.wasm: run npm run build first');

let server;
let browser;
before(async () => {
  mkdirSync(buildDir, { recursive: true });
  server = await startServer();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.child.kill();
});

async function screenshot(target, name, options = {}) {
  await target.screenshot({ ...options, path: join(buildDir, name) });
  if (screenshotDir !== null) await target.screenshot({ ...options, path: join(screenshotDir, name) });
}

const open = (hash, viewport, colorScheme) => openPlayground(browser, server.origin, hash, viewport, colorScheme);

const cell = (page, r) => page.locator(`#reg-${r} input`);

// Types a value (a number, or text as typed) into a register's cell and presses Enter.
async function write(page, name, value) {
  const input = cell(page, registerNumber(name));
  await input.fill(typeof value === 'string' ? value : hex8(value));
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
  assert.equal(await page.textContent(`#reg-${32 + CTRL.RT11RT12} [data-element="RT11"]`), '1.0', '4.12 fixed point');
  const changed = await page.$$eval('.registers tr.changed', (rows) => rows.map((r) => Number(r.dataset.r)));
  assert.deepEqual(changed, after.flatMap((v, r) => (v !== before[r] ? [r] : [])));
  assert.ok(changed.includes(DATA.SXY2) && changed.includes(DATA.SZ3));
  assert.equal(await page.textContent('#last-run'), `RTPS sf=1 lm=0: 15 cycles; ${changed.length} registers changed:`);
  await page.screenshot({ path: join(buildDir, 'playground-rtps.png') });
  const decoded = (r, element) => page.textContent(`#reg-${r} [data-element="${element}"]`);
  assert.deepEqual([await decoded(32 + CTRL.OFX, 'OFX'), await decoded(32 + CTRL.OFY, 'OFY'), await decoded(32 + CTRL.H, 'H')],
    ['160.0', '120.0', '1000'], '16.16 offsets, H unsigned');
  // IRGB reads IR1-IR3 (100, 50, 1000) divided by 128 as 5-bit channels, 0 0 7, and a swatch of that colour.
  assert.deepEqual(await page.$$eval(`#reg-${DATA.IRGB} .el-value`, (els) => els.map((e) => e.textContent)), ['0', '0', '7']);
  assert.equal(await page.$eval(`#reg-${DATA.IRGB} .swatch`, (e) => getComputedStyle(e).backgroundColor), 'rgb(0, 0, 57)');

  // A vertex far to the right: SX2 saturates, and FLAG shows it by name with the summary bit.
  await write(page, 'VXY0', (50 << 16) | 2000);
  await page.click('#run');
  const saturated = (await modelReads(example(2000), 0x80001)).after[FLAG_R];
  assert.ok((saturated & FLAG.SX2_SAT) !== 0 && (saturated & FLAG.ERROR) !== 0);
  assert.equal(await page.textContent('#flag-word'), `0x${hex8(saturated)}`);
  assert.deepEqual(await page.$$eval('#flag-bits li.set', (items) => items.map((i) => i.dataset.flag)), flagNames(saturated));
  assert.match(await page.textContent('#flag-rule'), /Set now by SX2_SAT\.$/);
  assert.equal(await page.textContent(`#reg-${FLAG_R} .elements`), flagNames(saturated).join(' '), 'FLAG\'s row names its set bits');
  assert.ok((await page.$$eval('#result tbody th', (ths) => ths.map((th) => th.textContent))).includes('FLAG'), 'the result lists FLAG');
  assert.equal(await page.$$eval('#flag-bits li', (items) => items.length), 20);

  // Undo goes back to the state the first RTPS left.
  assert.equal(await page.textContent('#undo'), 'Undo RTPS sf=1 lm=0');
  await page.click('#undo');
  await page.click('#undo');
  assert.equal(await page.inputValue(`#reg-${DATA.SXY2} input`), '00aa0104');
  assert.equal(await page.inputValue(`#reg-${DATA.VXY0} input`), '00320064');
  await page.finish();
});

test('a pasted case with one result bit flipped is marked as differing: register, element and bit', async (t) => {
  const gte = await createGte();
  const values = (x) => {
    const v = Array(64).fill(0);
    for (const [name, value] of example(x)) v[registerNumber(name)] = value;
    return v;
  };
  const matching = formatCase(gte, '1', values(100), 0x80001);
  const sxyFlipped = formatCase(gte, '2', values(100), 0x80001)
    .replace(`< r[${DATA.SXY2}] = 0x00aa0104`, `< r[${DATA.SXY2}] = 0x00aa0184`);
  const saturated = formatCase(gte, '3', values(2000), 0x80001);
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

  // The first differing case is shown: SXY2 expected against got, then its differing element, SX2
  // (388 against 260), and the one differing bit, 7, marked in the word got.
  const rows = () => page.$$eval('#case-detail .differences tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  const marked = () => page.$$eval('#case-detail .differences mark', (marks) => marks.map((m) => Number(m.dataset.bit)));
  const binary = (v) => (v >>> 0).toString(2).padStart(32, '0').replace(/(\d{4})(?=\d)/g, '$1 ');
  assert.deepEqual((await rows()).map((r) => r.slice(1)), [
    [`SXY2 r[${DATA.SXY2}]`, '0x00aa0184', '0x00aa0104', `${binary(0x00aa0104)} bit 7`],
    ['SX2', '388', '260', ''],
  ]);
  assert.deepEqual(await marked(), [7]);
  await page.click('#case-list li:nth-child(3) button');
  assert.deepEqual((await rows()).map((r) => r.slice(1)), [[`FLAG r[${FLAG_R}]`, `0x${hex8(flag ^ FLAG.SX2_SAT)}`, `0x${hex8(flag)}`,
    `${binary(flag)} bit ${Math.log2(FLAG.SX2_SAT)}got, not expected: SX2_SAT`]]);
  assert.deepEqual(await marked(), [Math.log2(FLAG.SX2_SAT)]);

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

test('malformed text gets a message naming each line, and its case, damaged, is not run', async () => {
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
  assert.deepEqual(await page.$$eval('#case-list li', (items) => items.map((i) => i.dataset.status)), ['damaged', 'damaged']);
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

test('the scene draws, and changes after a drag, a key and the precise toggle; the comparison shows both', async () => {
  const page = await open();
  let frame = await nextFrame(page, 0);
  const first = await canvasPixels(page);
  assert.ok(first.colours > 50, `the canvas holds ${first.colours} colours`);

  // The first frame's commands and cycles are those of the same frame run in Node.
  const gte = await createGte();
  const expected = renderFrame(gte, torus(), START).stats;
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

  // The comparison: the magnified square from SX2/SY2 and from the precise hook, which differ,
  // some pixels being covered by another triangle; a click moves the square.
  const halves = () => page.$eval('#compare', (canvas) => {
    const { width, height } = canvas;
    const data = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, width, height).data.buffer);
    let differ = 0;
    for (let y = 0; y < height; ++y) for (let x = 0; x < width / 2; ++x) differ += data[y * width + x] !== data[y * width + x + width / 2];
    return { differ, first: Array.from(data.subarray(0, width * 4)).join() };
  });
  const before = await halves();
  assert.ok(before.differ > 1000, `the halves differ in ${before.differ} pixels`);
  const compared = await page.$eval('#compare-status', (s) => ({ ...s.dataset, text: s.textContent }));
  assert.ok(Number(compared.covered) > 0 && Number(compared.covered) < Number(compared.differ));
  assert.match(compared.text, /^[\d,]+ of 76,800 pixels differ between the two pictures: [\d,]+ covered by another triangle \(magenta\), the rest shaded apart · SX2\/SY2 lie 0\.\d\d px from the precise corner on average, [01]\.\d\d px at most$/);
  // The panel alone: without the Run bar, which the window's bottom edge would lay across its picture.
  await screenshot(page.locator('.panel.scene'), 'playground-precise.png', { style: '#run-bar { visibility: hidden; }' });
  const sceneBox = await page.locator('#scene').boundingBox();
  await page.mouse.click(sceneBox.x + sceneBox.width * 0.7, sceneBox.y + sceneBox.height * 0.3);
  frame = await nextFrame(page, frame);
  assert.notEqual((await halves()).first, before.first, 'a click moves the magnified square');
  assert.equal(await page.getAttribute('#scene-status', 'data-counts'), status.counts, 'and does not turn the mesh');

  // Spinning: from frame to frame, the corners SX2/SY2 give hold still or jump by whole pixels
  // while the precise ones glide a fraction of a pixel: the jitter the comparison shows.
  const mesh = torus();
  const corners = (frame) => new Map(Array.from(frame.triangle, (t, i) => [t, i]));
  let last = renderFrame(gte, mesh, START);
  const steps = { held: 0, jumped: 0 };
  for (let n = 1; n <= 4; ++n) {
    const next = renderFrame(gte, mesh, { ...START, yaw: START.yaw + n * SPIN_STEP });
    const was = corners(last);
    for (const [t, i] of corners(next)) {
      const j = was.get(t);
      if (j === undefined) continue;
      for (let k = 0; k < 6; ++k) {
        const glide = Math.abs(next.sub[6 * i + k] - last.sub[6 * j + k]);
        const jump = Math.abs(next.xy[6 * i + k] - last.xy[6 * j + k]);
        assert.ok(Number.isInteger(jump) && glide < 1, `a corner glides ${glide} px and jumps ${jump}`);
        steps[jump === 0 ? 'held' : 'jumped'] += 1;
      }
    }
    last = next;
  }
  assert.ok(steps.held > 0 && steps.jumped > 0, `corners held ${steps.held} times, jumped ${steps.jumped} times`);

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

test('a link made after Run holds the registers before it and opens with the command run, changes highlighted', async () => {
  const page = await open();
  await write(page, 'L11L12', 0xf0001234);
  await write(page, 'IR1', 0x7fff);
  await page.selectOption('#op', { label: 'MVMVA (0x12)' });
  await page.selectOption('#mx', { label: 'LLM (1)' });
  await page.selectOption('#v', { label: 'IR (3)' });
  await page.check('#lm');
  assert.equal(await page.textContent('#disasm'), 'MVMVA sf=1 lm=1 mx=LLM v=IR cv=TR');
  const before = await allCells(page);
  await page.click('#run');
  const after = await allCells(page);
  const changed = await page.$$eval('.registers tr.changed', (rows) => rows.map((r) => r.dataset.r));
  assert.ok(changed.length > 0);
  const word = await page.inputValue('#word');
  const link = page.url();
  assert.match(link, /#w=[0-9a-f]+&run=1&/);
  await page.finish();

  const opened = await open(new URL(link).hash);
  assert.deepEqual(await allCells(opened), after, 'the command has run');
  assert.deepEqual(await opened.$$eval('.registers tr.changed', (rows) => rows.map((r) => r.dataset.r)), changed);
  assert.equal(await opened.inputValue('#word'), word);
  assert.equal(await opened.textContent('#notice'),
    `Opened from the link: MVMVA sf=1 lm=1 mx=LLM v=IR cv=TR run on its registers; ${changed.length} changed, highlighted.`);
  assert.equal(opened.url(), link, 'the link stays as it was sent');
  await opened.click('#undo');
  assert.deepEqual(await allCells(opened), before, 'undo gives the registers before the command');
  assert.doesNotMatch(opened.url(), /run=1/, 'and the address then holds them as they are');
  await opened.finish();

  // Written by hand: what it cannot read is named and left out.
  const typed = await open('#w=4a180001&VXY0=320064&H=3e8&NOPE=5&IR1=xyz');
  assert.equal(await typed.inputValue(`#reg-${DATA.VXY0} input`), '00320064');
  assert.equal(await typed.inputValue(`#reg-${32 + CTRL.H} input`), '000003e8');
  assert.equal(await typed.inputValue(`#reg-${DATA.IR1} input`), '00000000');
  assert.equal(await typed.inputValue('#word'), '4a180001');
  assert.equal(await typed.textContent('#notice'),
    'Registers and command restored from the link. The link\'s NOPE is no register; IR1: "xyz" is not 1-8 hex digits: left out.');

  // A link pasted into the address of an open page replaces its state.
  await typed.evaluate(() => { location.hash = '#w=6&MAC0=ff'; });
  await typed.waitForFunction(() => document.getElementById('word').value === '00000006');
  assert.equal(await typed.inputValue(`#reg-${DATA.VXY0} input`), '00000000');
  assert.equal(await typed.inputValue(`#reg-${DATA.MAC0} input`), '000000ff');
  assert.equal(await typed.textContent('#disasm'), 'NCLIP');
  await typed.finish();
});

test('the Cases box starts with a sample whose edited case shows SY2 expected 1022, got 1023', async () => {
  const page = await open();
  assert.match(await page.inputValue('#case-text'), /^-------------- GTE 0x01 RTPS \(a sample/);
  assert.equal(await page.textContent('#case-summary'), '2 cases: 1 match, 1 differs.');
  const rows = await page.$$eval('#case-detail .differences tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  assert.deepEqual(rows.map((r) => r.slice(1, 4)), [[`SXY2 r[${DATA.SXY2}]`, '0x03fe0104', '0x03ff0104'], ['SY2', '1022', '1023']]);
  assert.deepEqual(await page.$$eval('#case-detail mark', (marks) => marks.map((m) => m.dataset.bit)), ['16']);
  await page.fill('#case-text', '');
  await page.click('#case-sample');
  assert.equal(await page.textContent('#case-summary'), '2 cases: 1 match, 1 differs.');
  await page.finish();
});

// RTPT of the README's vertex below the screen and two more: 16 registers change, SY2 saturates, FLAG has bits set.
const RTPT_BELOW = '#w=80030&RT11RT12=1000&RT22RT23=1000&RT33=1000&H=3e8&OFX=a00000&OFY=780000&VXY0=7d00064&VZ0=3e8' +
  '&VXY1=100010&VZ1=3e8&VXY2=fff00020&VZ2=200';
const flagTop = (page) => page.$eval('#flag-title', (h) => h.getBoundingClientRect().top + window.scrollY);

test('at 1280x800 and wider, the command, every row of its result and FLAG are on screen together after Run; FLAG stays put', async () => {
  for (const viewport of [DESKTOP, WIDE]) {
    const page = await open(RTPT_BELOW, viewport);
    const flagBefore = await flagTop(page);
    await page.click('#run');
    assert.equal(await flagTop(page), flagBefore, 'FLAG does not move when the result appears');
    const seen = await page.evaluate(() => {
      const parts = ['#command-form', '#last-run', '#result', '#flag-word', '#flag-rule', '#flag-bits', '#result tr']
        .flatMap((selector) => [...document.querySelectorAll(selector)].map((e) => [selector, e.getBoundingClientRect()]));
      const out = parts.filter(([, b]) => b.top < 0 || b.bottom > innerHeight || b.height === 0).map(([selector]) => selector);
      return { scrollY: window.scrollY, out };
    });
    assert.deepEqual(seen, { scrollY: 0, out: [] }, `${viewport.width}x${viewport.height}`);
    assert.equal(await page.$$eval('#result tbody tr', (rows) => rows.length), 16, 'the result lists all that RTPT changed');
    assert.match(await page.textContent('#flag-rule'), /Set now by SY2_SAT\.$/);
    if (viewport === DESKTOP) {
      await screenshot(page, 'playground-desktop-run.png');
      await write(page, 'TRX', '12g4'); // a typo: explained in its row, beside the cell
      await screenshot(page, 'playground-desktop-error.png');
    }
    await page.finish();
  }
});

// Run's result and Undo's label (as long as "Undo MVMVA sf=1 lm=0 mx=LLM v=V0 cv=NONE") leave the
// form as it was at each layout's narrow end, where a longer label would break the form's line.
test('FLAG stays put after Run on a phone and at 760, 1024, 1200 and 1280 px wide, MVMVA\'s long Undo label included', async () => {
  const moved = [];
  const untitled = [];
  for (const viewport of [PHONE, { width: 760, height: 800 }, { width: 1024, height: 800 }, { width: 1200, height: 800 }, DESKTOP]) {
    for (const [hash, undo] of [[RTPT_BELOW, 'Undo RTPT sf=1 lm=0'], ['#w=4a6012', 'Undo MVMVA sf=1 lm=0 mx=LLM v=V0 cv=NONE']]) {
      const page = await open(hash, viewport);
      const before = await flagTop(page);
      await page.click('#run');
      assert.equal(await page.textContent('#undo'), undo);
      const after = await flagTop(page);
      if (after !== before) moved.push(`${viewport.width}x${viewport.height}, ${undo}: ${before} -> ${after} px`);
      if (await page.getAttribute('#undo', 'title') !== undo) untitled.push(`${viewport.width}x${viewport.height}, ${undo}`);
      await page.finish();
    }
  }
  assert.deepEqual(moved, [], 'FLAG moved when the result appeared');
  assert.deepEqual(untitled, [], 'Undo\'s title holds its whole label, where the button cuts it short');
});

// WCAG's contrast ratio of two CSS colours given as rgb()/rgba() on an opaque background.
const CONTRAST = `(() => {
  const parse = (c) => c.match(/[\\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
    .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const over = (top, bottom) => { const a = top[3] ?? 1; return [0, 1, 2].map((i) => top[i] * a + bottom[i] * (1 - a)); };
  const background = (e) => {
    const layers = [];
    for (; e; e = e.parentElement) {
      const c = parse(getComputedStyle(e).backgroundColor);
      if ((c[3] ?? 1) > 0) layers.push(c);
      if ((c[3] ?? 1) === 1) break;
    }
    return layers.reduceRight((under, layer) => over(layer, under), [255, 255, 255]);
  };
  const failures = [];
  let checked = 0;
  for (const e of document.querySelectorAll('body *')) {
    const text = [...e.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim()
      || (e.matches('input:not([type=checkbox]), textarea, select') ? e.value : '');
    if (text === '' || e.closest('[hidden], .visually-hidden, :disabled, option') || e.getClientRects().length === 0) continue;
    const style = getComputedStyle(e);
    const bg = background(e);
    const fg = over(parse(style.color), bg);
    const [l1, l2] = [luminance(fg), luminance(bg)].sort((a, b) => b - a);
    const ratio = (l1 + 0.05) / (l2 + 0.05);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    checked += 1;
    if (ratio < (large ? 3 : 4.5)) failures.push(\`\${e.tagName.toLowerCase()}\${e.id ? '#' + e.id : ''}.\${e.className} "\${text.slice(0, 30)}": \${ratio.toFixed(2)}\`);
  }
  return { checked, failures };
})()`;

test('text meets WCAG AA contrast in the light and the dark theme, after Run and with a differing case shown', async () => {
  for (const scheme of ['light', 'dark']) {
    const page = await open('#w=80001&run=1&RT11RT12=1000&RT22RT23=1000&RT33=1000&H=3e8&OFX=a00000&OFY=780000&VXY0=7d00064&VZ0=3e8', DESKTOP, scheme);
    await write(page, 'TRX', 'xyz'); // and a register's error beside it
    const { checked, failures } = await page.evaluate(CONTRAST);
    assert.ok(checked > 300, `${checked} elements checked`);
    assert.deepEqual(failures, [], scheme);
    await page.finish();
  }
});

test('the page loads in at most 150 KB transferred, gzipped by the server', async (t) => {
  const page = await open();
  const loaded = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return {
      transferred: entries.reduce((sum, e) => sum + e.transferSize, 0),
      decoded: entries.reduce((sum, e) => sum + e.decodedBodySize, 0),
      files: entries.length,
      ms: performance.now(),
    };
  });
  assert.ok(loaded.transferred <= 150_000, `${loaded.transferred} bytes transferred`);
  assert.deepEqual(page.loaded.filter((url) => url.includes('/suite/')), [`${server.origin}/suite/v2/`],
    'the JSON suite\'s list of files, and none of its files until one is asked for');
  assert.ok(loaded.decoded > 2 * loaded.transferred, `${loaded.decoded} bytes decoded: the server compressed them`);
  t.diagnostic(`page: ${loaded.files} files, ${loaded.transferred} bytes transferred (${loaded.decoded} decoded), ready ${loaded.ms.toFixed(0)} ms after navigation`);
  await page.finish();
});

// What of the page lies outside the window sideways: how wide the page is, and the elements that scroll sideways.
const sideways = (page) => page.evaluate(() => ({
  width: document.documentElement.scrollWidth,
  wider: [...document.querySelectorAll('main *:not(.visually-hidden)')]
    .filter((e) => e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible')
    .map((e) => e.id || e.className),
}));

test('on a phone (390x844): nothing overflows sideways, the form keeps its pairs on a line, errors sit beside their cell, Run is always on screen', async () => {
  const desktop = await open('', DESKTOP);
  assert.ok((await sideways(desktop)).width <= DESKTOP.width);
  await desktop.finish();

  const page = await open(RTPT_BELOW, PHONE);
  const middle = (selector) => page.$eval(selector, (e) => { const b = e.getBoundingClientRect(); return b.top + b.height / 2; });
  for (const pair of [['#sf', '#lm'], ['#op', '#sf'], ['#mx', '#cv'], ['#word', '#run'], ['#undo', '#reset']]) {
    const [a, b] = [await middle(pair[0]), await middle(pair[1])];
    assert.ok(Math.abs(a - b) < 4, `${pair.join(' and ')} on one line: middles at ${a} and ${b} px`);
  }
  const canvas = await page.locator('#scene').boundingBox();
  assert.ok(canvas.width >= 320 && canvas.width <= PHONE.width, `canvas ${canvas.width} px`);

  const flagBefore = await flagTop(page);
  await page.click('#run');
  assert.equal(await flagTop(page), flagBefore, 'FLAG does not move when the result appears');
  await screenshot(page, 'playground-phone-run.png');

  // From any register, a Run button is on screen, enabled and not covered: the form's or the bar's.
  const unreachable = await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const onScreen = (e) => {
      const b = e.getBoundingClientRect();
      return b.height > 0 && b.top >= 0 && b.bottom <= innerHeight && document.elementFromPoint(b.left + 4, b.top + b.height / 2) === e;
    };
    const out = [];
    for (const input of document.querySelectorAll('.registers input')) {
      input.focus();
      let frames = 0; // the bar follows within a few frames of the scroll
      const ok = () => onScreen(input) && [...document.querySelectorAll('#run, #run-bar-run')].some((run) => !run.disabled && onScreen(run));
      while (!ok() && frames < 30) { await frame(); frames += 1; }
      if (!ok()) out.push(input.closest('tr').dataset.name);
    }
    return out;
  });
  assert.deepEqual(unreachable, [], 'registers from which no Run is on screen, or whose cell is covered');

  // A typo in a register: explained in its own row, beside the cell; the bar runs the command all the same.
  await write(page, 'H', '3e8x');
  const row = await page.locator(`#reg-${32 + CTRL.H}`).boundingBox();
  const error = page.locator(`#reg-${32 + CTRL.H} .error`);
  assert.match(await error.textContent(), /^"3e8x" is not 1-8 hex digits; not written/);
  const box = await error.boundingBox();
  assert.ok(box.y >= row.y && box.y + box.height <= row.y + row.height + 1, 'the explanation is in the cell\'s row');
  assert.equal(await cell(page, 32 + CTRL.H).getAttribute('aria-invalid'), 'true');
  assert.equal(await page.isVisible('#run-bar-run'), true, 'the Run bar is on screen');
  await screenshot(page, 'playground-phone-error.png');
  await page.click('#run-bar-run');
  assert.match(await page.textContent('#last-run'), /^RTPT sf=1 lm=0: 23 cycles/);

  // The sample's differing case: its bit column fits.
  await page.click('#case-sample');
  assert.deepEqual(await sideways(page), { width: PHONE.width, wider: [] });
  const outside = await page.evaluate(() => [...document.querySelectorAll('.panel *')]
    .filter((e) => e.getClientRects().length > 0 && !e.closest('.visually-hidden')
      && e.getBoundingClientRect().right > e.closest('.panel').getBoundingClientRect().right + 0.5)
    .map((e) => e.id || e.className || e.tagName));
  assert.deepEqual(outside, [], 'nothing sticks out of its panel on the right (the committed files\' list included)');
  const detail = await page.$eval('#case-detail .differences', (t) => t.getBoundingClientRect().right);
  assert.ok(detail <= PHONE.width, `the differences end at ${detail} px`);
  await page.finish();
});

test('the keyboard reaches a register by name: / and "H" focus H\'s cell, Ctrl+Enter writes it and runs the command', async () => {
  const page = await open('#w=80001&RT11RT12=1000&RT22RT23=1000&RT33=1000&OFX=a00000&OFY=780000&VXY0=320064&VZ0=3e8');
  const focused = () => page.evaluate(() => document.activeElement.closest('tr')?.dataset.name ?? document.activeElement.id);
  await page.focus('#run');
  await page.keyboard.press('/');
  assert.equal(await focused(), 'goto');
  await page.keyboard.type('h');
  assert.equal(await focused(), 'H');
  await page.keyboard.type('3e8'); // over the selected text
  await page.keyboard.press('Control+Enter');
  assert.equal(await page.inputValue(`#reg-${32 + CTRL.H} input`), '000003e8');
  assert.equal(await page.inputValue(`#reg-${DATA.SXY2} input`), '00aa0104', 'RTPS ran with H 1000: the README\'s 260, 170');

  // Enter takes the first name that begins so; r[N] works too; a name of no register is said to be none.
  for (const [typed, name] of [['sxy', 'SXY0'], ['r[58]', 'H'], ['FLAG', 'FLAG']]) {
    await page.focus('#goto');
    await page.keyboard.type(typed);
    if (typed === 'sxy') await page.keyboard.press('Enter');
    assert.equal(await focused(), name, typed);
  }
  const hint = await page.textContent('#goto-hint');
  await page.fill('#goto', '');
  await page.press('#goto', 'Enter');
  assert.deepEqual([await page.getAttribute('#goto', 'aria-invalid'), await page.textContent('#goto-hint')], [null, hint], 'Enter with nothing typed');
  await page.fill('#goto', 'NOPE');
  await page.press('#goto', 'Enter');
  assert.equal(await page.getAttribute('#goto', 'aria-invalid'), 'true');
  assert.match(await page.textContent('#goto-hint'), /^No register is named "NOPE"/);
  await page.finish();
});

test('while the model loads the page says so and Run is off; a missing model or a page from file:// says why', async () => {
  const wasm = `${server.origin}/dist/psx_gte.wasm`;
  const state = (page) => page.evaluate(() => ({
    status: document.getElementById('load-status').hidden ? null : document.getElementById('load-status').textContent,
    run: document.getElementById('run').disabled,
    inert: document.querySelector('.layout').inert,
  }));

  const page = await browser.newPage();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route(wasm, async (route) => { await held; await route.continue(); });
  await page.goto(`${server.origin}/playground/`);
  assert.deepEqual(await state(page), { status: 'Loading the model…', run: true, inert: true });
  release();
  await page.waitForSelector('body[data-ready]');
  assert.deepEqual(await state(page), { status: null, run: false, inert: false });

  await page.unroute(wasm);
  await page.route(wasm, (route) => route.fulfill({ status: 404, body: 'not found' }));
  await page.reload();
  await page.waitForSelector('#load-status.failed');
  assert.deepEqual(await state(page), {
    status: `The playground could not start: psx-gte: cannot load the WebAssembly module from ${wasm}: HTTP 404. ` +
      'Is the model built (npm run build writes dist/psx_gte.wasm)?',
    run: true,
    inert: true,
  });
  await screenshot(page, 'playground-load-error.png');

  await page.goto(new URL('../../playground/index.html', import.meta.url).href);
  await page.waitForSelector('#load-status.failed');
  assert.match((await state(page)).status, /^The playground cannot run from a file: .* run npm run playground and open http:\/\/127\.0\.0\.1:8080\/playground\/\.$/);
  await page.close();
});
