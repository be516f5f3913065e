// The playground's layout in Debian's chromium: at 1280x800 a shared link's
// notice leaves the result on screen down to its FLAG row, and before the
// first Run no bordered element stands empty.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DESKTOP } from './chromium.mjs';
import { sharedPlayground } from './playground-page.mjs';

const { open } = sharedPlayground();

// The README's vertex below the screen and two more, as a link holds them: RTPT changes 16 registers.
const RTPT = 'RT11RT12=1000&RT22RT23=1000&RT33=1000&H=3e8&OFX=a00000&OFY=780000&VXY0=7d00064&VZ0=3e8' +
  '&VXY1=100010&VZ1=3e8&VXY2=fff00020&VZ2=200';

// Where the notice and the result's FLAG row are in the window, and how far the page has scrolled.
const placed = (page) => page.evaluate(() => {
  const box = (e) => e && { top: e.getBoundingClientRect().top, bottom: e.getBoundingClientRect().bottom };
  const flagRow = [...document.querySelectorAll('#result tbody tr')].find((tr) => tr.cells[0].textContent === 'FLAG');
  return { scrollY, height: innerHeight, notice: box(document.getElementById('notice')), flagRow: box(flagRow) };
});

test('at 1280x800 a shared link opens with its notice and the result on screen, down to the FLAG row; so after Run', async () => {
  const ran = await open(`#w=80030&run=1&${RTPT}`, DESKTOP); // a link made after Run: it opens with RTPT run
  const opened = await placed(ran);
  assert.match(await ran.textContent('#notice'), /^Opened from the link: RTPT sf=1 lm=0 run on its registers; 16 changed/);
  assert.equal(opened.scrollY, 0);
  assert.ok(opened.notice.top >= 0 && opened.notice.bottom <= opened.height, `the notice at ${JSON.stringify(opened.notice)}`);
  assert.ok(opened.flagRow !== undefined, 'the result lists FLAG');
  assert.ok(opened.flagRow.bottom <= opened.height, `the FLAG row ends at ${opened.flagRow.bottom} px of ${opened.height}`);
  await ran.finish();

  const restored = await open(`#w=80030&${RTPT}`, DESKTOP); // a link of the registers and the command
  assert.equal(await restored.textContent('#notice'), 'Registers and command restored from the link.');
  await restored.click('#run');
  const afterRun = await placed(restored);
  assert.equal(afterRun.scrollY, 0);
  assert.ok(afterRun.flagRow.bottom <= afterRun.height, `after Run the FLAG row ends at ${afterRun.flagRow.bottom} px of ${afterRun.height}`);
  await restored.finish();
});

// Elements with a border all round, at least 24 px each way, rendered, that show nothing inside:
// no text, control, canvas or picture larger than a pixel (a visually hidden heading is one).
const EMPTY_BOXES = () => {
  const rendered = (e) => {
    const b = e.getBoundingClientRect();
    return b.width > 1 && b.height > 1 && getComputedStyle(e).visibility === 'visible';
  };
  const shows = (e) => [e, ...e.querySelectorAll('*')].some((d) => rendered(d)
    && (d.matches('input, select, textarea, button, canvas, img, svg')
      || [...d.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '')));
  const boxed = (s) => ['Top', 'Right', 'Bottom', 'Left']
    .every((side) => parseFloat(s[`border${side}Width`]) > 0 && !['none', 'hidden'].includes(s[`border${side}Style`]));
  return [...document.querySelectorAll('body *')].filter((e) => {
    const b = e.getBoundingClientRect();
    return b.width >= 24 && b.height >= 24 && rendered(e) && boxed(getComputedStyle(e)) && !shows(e);
  }).map((e) => (e.id ? `#${e.id}` : `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}`));
};

test('before the first Run no bordered element stands empty, on a desktop, a tablet and a phone', async () => {
  for (const viewport of [DESKTOP, { width: 1024, height: 800 }, { width: 390, height: 844 }]) {
    for (const hash of ['', `#w=80030&${RTPT}`]) {
      const page = await open(hash, viewport);
      assert.deepEqual(await page.evaluate(EMPTY_BOXES), [], `${viewport.width}x${viewport.height} ${hash || 'the example'}`);
      await page.click('#run'); // and the result panel, once shown, has its line and table
      assert.ok(await page.isVisible('.result-panel') && await page.isVisible('#result'));
      await page.finish();
    }
  }
});
