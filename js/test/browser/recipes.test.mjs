// The README's browser recipes as pasted into an app that installed the packed
// package: an esbuild bundle with the .wasm as an asset, one with the module
// inlined, a plain <script type="module">, a Web Worker, and a Vite app under
// its dev server and built, each run in chromium.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { bin, installPacked, paste, recipes, run, runCommand } from '../packed.mjs';
import { startServer } from '../server.mjs';
import { launch } from './chromium.mjs';

const EXPECTED = recipes.get('cjs main.cjs')?.output.trim();
const scratch = mkdtempSync(join(tmpdir(), 'psx-gte-recipes-'));
let app;
let server;
let browser;

before(async () => {
  ({ app } = installPacked(scratch));
  for (const name of ['esbuild', 'inline']) {
    const folder = join(app, name);
    paste(folder, `${name} app.js`);
    runCommand(`${name}-command`, folder);
    paste(folder, 'page public/index.html');
  }
  paste(app, 'script index.html');
  paste(app, 'worker index.html', 'worker.html');
  paste(app, 'worker worker.js');
  for (const file of ['vite.config.js', 'main.js', 'index.html']) paste(join(app, 'vite'), `vite ${file}`);
  for (const file of ['main.js', 'index.html']) paste(join(app, 'vite-unconfigured'), `vite ${file}`);
  server = await startServer(app);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.child.kill();
  rmSync(scratch, { recursive: true, force: true });
});

// Opens a page of the app (or of `origin`); the <output> it fills, the paths it requested and any error.
async function show(path, origin = server.origin) {
  const page = await browser.newPage();
  const problems = [];
  const requests = [];
  page.on('pageerror', (e) => problems.push(e.message));
  // A missing resource is named by its response below (the browser's own favicon request aside).
  page.on('console', (m) => { if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push(m.text()); });
  page.on('response', (r) => { if (!r.ok() && !r.url().endsWith('/favicon.ico')) problems.push(`${r.status()} ${r.url()}`); });
  page.on('request', (r) => { if (!r.url().endsWith('/favicon.ico')) requests.push(new URL(r.url()).pathname); });
  await page.goto(`${origin}${path}`);
  await page.waitForFunction(() => document.querySelector('output')?.textContent !== '', null, { timeout: 10000 })
    .catch(() => problems.push('nothing shown in <output>'));
  const text = await page.textContent('output');
  await page.close();
  assert.deepEqual(problems, [], path);
  return { text, requests };
}

const sizes = (path) => {
  const bytes = readFileSync(path);
  return `${bytes.length} bytes, ${gzipSync(bytes).length} gzipped`;
};

test('an esbuild bundle with the .wasm as its asset runs in chromium', async (t) => {
  assert.equal(EXPECTED, 'RTPS sf=1 lm=0; LZCR 8');
  const out = join(app, 'esbuild', 'public');
  const wasm = readdirSync(out).find((f) => f.endsWith('.wasm'));
  assert.match(wasm, /^psx_gte-\w+\.wasm$/, 'esbuild copied the module as a hashed asset');
  const { text, requests } = await show('/esbuild/public/index.html');
  assert.equal(text, EXPECTED);
  assert.deepEqual(requests, ['/esbuild/public/index.html', '/esbuild/public/app.js', `/esbuild/public/${wasm}`]);
  t.diagnostic(`bundle app.js: ${sizes(join(out, 'app.js'))}; ${wasm}: ${sizes(join(out, wasm))}`);
});

test('an esbuild bundle with the module inlined is one file', async (t) => {
  const out = join(app, 'inline', 'public');
  assert.deepEqual(readdirSync(out).sort(), ['app.js', 'index.html']);
  const { text, requests } = await show('/inline/public/index.html');
  assert.equal(text, EXPECTED);
  assert.deepEqual(requests, ['/inline/public/index.html', '/inline/public/app.js']);
  t.diagnostic(`inlined bundle app.js: ${sizes(join(out, 'app.js'))}`);
});

test('a plain <script type="module"> and a Web Worker given the compiled module', async () => {
  const script = await show('/index.html');
  assert.equal(script.text, EXPECTED);
  assert.ok(script.requests.includes('/node_modules/psx-gte/dist/psx_gte.wasm'), 'the default entry fetched its module');
  const worker = await show('/worker.html');
  assert.equal(worker.text, EXPECTED);
  assert.equal(worker.requests.filter((p) => p.endsWith('.wasm')).length, 1, 'fetched once, by the page; the worker got it compiled');
  assert.ok(worker.requests.includes('/worker.js'));
});

// Vite's dev server on a free port, serving `folder`; { origin, stop() } once it listens.
async function viteDev(folder) {
  const port = await new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const child = spawn(bin('vite'), ['--host', '127.0.0.1', '--port', String(port), '--strictPort'], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  await new Promise((resolve, reject) => {
    // Its address, once printed (in colour where CI is set: the codes taken out).
    const seen = (chunk) => { out += chunk; if (out.replace(/\x1b\[[\d;]*m/g, '').includes(`:${port}/`)) resolve(); };
    child.stdout.on('data', seen);
    child.stderr.on('data', seen);
    child.on('exit', (status) => reject(new Error(`vite exited with ${status}: ${out}`)));
    setTimeout(() => reject(new Error(`vite printed no address in 30 s: ${out}`)), 30_000).unref();
  }).catch((e) => {
    child.kill();
    throw e;
  });
  return { origin: `http://127.0.0.1:${port}`, stop: () => child.kill() };
}

test('a Vite app: its dev server, given the README\'s config, and its build run the default entry in chromium', async () => {
  const dev = await viteDev(join(app, 'vite'));
  try {
    const { text, requests } = await show('/', dev.origin);
    assert.equal(text, EXPECTED);
    assert.ok(requests.some((p) => p.endsWith('/node_modules/psx-gte/dist/psx_gte.wasm')), `the module fetched from beside the package: ${requests}`);
  } finally {
    dev.stop();
  }
  run(bin('vite'), ['build', '--logLevel', 'warn'], join(app, 'vite'));
  const dist = join(app, 'vite', 'dist');
  const built = await startServer(dist);
  try {
    const wasm = readdirSync(join(dist, 'assets')).find((f) => f.endsWith('.wasm'));
    assert.match(wasm ?? '', /^psx_gte-[\w-]+\.wasm$/, 'vite build copied the module as a hashed asset');
    const { text, requests } = await show('/index.html', built.origin);
    assert.equal(text, EXPECTED);
    assert.ok(requests.includes(`/assets/${wasm}`));
  } finally {
    built.child.kill();
  }

  // Without the config the dev server answers for the module with its page, and createGte() says so.
  const bare = await viteDev(join(app, 'vite-unconfigured'));
  const page = await browser.newPage();
  try {
    const failed = new Promise((resolve) => {
      page.on('pageerror', (e) => resolve(e.message));
      setTimeout(() => resolve('no error in 20 s'), 20_000).unref();
    });
    await page.goto(`${bare.origin}/`);
    assert.match(await failed, /^psx-gte: no WebAssembly module at http:\/\/127\.0\.0\.1:\d+\/\S*\.vite\/\S*psx_gte\.wasm: it is served as text\/html .*optimizeDeps\.exclude/);
  } finally {
    await page.close();
    bare.stop();
  }
});
