// The playground opened in a page for the browser tests, with what it asked
// of the network recorded.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { startServer } from '../server.mjs';
import { DESKTOP, launch } from './chromium.mjs';

/**
 * A page of `browser` at the playground `origin` serves (with a hash), ready.
 * page.loaded lists what it requested while loading; page.finish(fetched)
 * closes it and checks that it raised no error, asked nothing of another
 * origin and, once loaded, fetched exactly the URLs `fetched` lists (by
 * default none: it works offline from then on).
 */
export async function openPlayground(browser, origin, hash = '', viewport = DESKTOP, colorScheme = 'light') {
  const page = await browser.newPage();
  await page.setViewportSize(viewport);
  await page.emulateMedia({ colorScheme });
  const problems = [];
  const requests = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(`${origin}/playground/${hash}`);
  await page.waitForSelector('body[data-ready]');
  page.loaded = requests.slice();
  page.finish = async (fetched = []) => {
    await page.close();
    assert.deepEqual(problems, []);
    assert.deepEqual(requests.filter((u) => !u.startsWith(`${origin}/`)), [], 'nothing outside the server');
    assert.deepEqual(requests.slice(page.loaded.length), fetched, 'fetched once loaded');
  };
  return page;
}

/** The 64 register cells' hex, r[0] to r[63]. */
export const allCells = (page) => page.$$eval('.registers tbody input', (inputs) => inputs.map((i) => i.value));

/**
 * The server and the browser a test file's tests share, started before them and
 * stopped after them: { server, browser } once started, and open(hash, viewport,
 * colorScheme), openPlayground on them.
 */
export function sharedPlayground() {
  const shared = {};
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.child.kill();
  });
  shared.open = (hash, viewport, colorScheme) => openPlayground(shared.browser, shared.server.origin, hash, viewport, colorScheme);
  return shared;
}
