// npm run playground's server: the page, the module and its .wasm with their
// types, gzipped when asked, and nothing outside the package folder (or the
// folder it is given), however the path is written.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { startServer } from './server.mjs';

const packageDir = fileURLToPath(new URL('..', import.meta.url));
const script = join(packageDir, 'scripts', 'serve.mjs');
const link = join(packageDir, 'build', 'serve-test-link');

// A request with the path exactly as written (fetch would resolve ".."); the
// body as text, and as bytes in `raw`.
function get(origin, path, method = 'GET', headers = {}) {
  return new Promise((resolve, reject) => {
    const req = request(`${origin}/`, { method, path, headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const raw = Buffer.concat(chunks);
        resolve({ status: res.statusCode, type: res.headers['content-type'], location: res.headers.location, headers: res.headers, raw, body: raw.toString() });
      });
    });
    req.on('error', reject);
    req.end();
  });
}

let server;
before(async () => {
  mkdirSync(join(packageDir, 'build'), { recursive: true });
  rmSync(link, { force: true });
  symlinkSync('/etc', link);
  server = await startServer();
});
after(() => {
  server?.child.kill();
  rmSync(link, { force: true });
});

test('serves the page, the module and the .wasm with their types', async () => {
  const cases = [
    ['/playground/', 200, 'text/html; charset=utf-8'],
    ['/playground/index.html', 200, 'text/html; charset=utf-8'],
    ['/playground/main.js', 200, 'text/javascript; charset=utf-8'],
    ['/playground/style.css', 200, 'text/css; charset=utf-8'],
    ['/src/index.js?v=1', 200, 'text/javascript; charset=utf-8'],
    ['/dist/psx_gte.wasm', 200, 'application/wasm'],
    ['/playground/missing.js', 404, 'text/plain; charset=utf-8'],
  ];
  for (const [path, status, type] of cases) {
    const res = await get(server.origin, path);
    assert.equal(res.status, status, path);
    assert.equal(res.type, type, path);
  }
  assert.match((await get(server.origin, '/playground/')).body, /<title>psx-gte playground<\/title>/);
  const folder = await get(server.origin, '/playground');
  assert.deepEqual([folder.status, folder.location], [301, '/playground/']);
  const root = await get(server.origin, '/?x=1');
  assert.deepEqual([root.status, root.location], [301, '/playground/'], 'the root leads to the playground');
  assert.equal((await get(server.origin, '//playground')).location, '/playground/', 'never a redirect to another host');
  assert.equal((await get(server.origin, '/playground/', 'POST')).status, 405);
  assert.equal((await get(server.origin, '/playground/', 'HEAD')).body, '');
});

test('refuses every path outside the package folder', async () => {
  const outside = [
    ['/../README.md', 403],
    ['/playground/../../README.md', 403],
    ['/%2e%2e/README.md', 403],
    ['/%2E%2E%2Fpsx%2Fgte.h', 403],
    ['/..%5c..%5cREADME.md', 404], // a backslash is a file name character here, not a separator
    ['/build/serve-test-link/hostname', 403], // a symbolic link out of the folder
    ['/%E0%A4%A', 400],
    ['/playground/%00', 400],
  ];
  for (const [path, status] of outside) {
    const res = await get(server.origin, path);
    assert.equal(res.status, status, path);
    assert.doesNotMatch(res.body, /psx_gte|localhost/, path);
  }
});

test('compresses text and the .wasm with gzip for clients that take it, and only for them', async () => {
  const wasm = readFileSync(join(packageDir, 'dist', 'psx_gte.wasm'));
  const gzipped = await get(server.origin, '/dist/psx_gte.wasm', 'GET', { 'Accept-Encoding': 'gzip, deflate, br' });
  assert.equal(gzipped.headers['content-encoding'], 'gzip');
  assert.equal(gzipped.headers.vary, 'Accept-Encoding');
  assert.deepEqual(gunzipSync(gzipped.raw), wasm);
  assert.ok(gzipped.raw.length < wasm.length / 5, `${gzipped.raw.length} bytes gzipped of ${wasm.length}`);
  for (const encoding of [undefined, 'identity', 'gzip;q=0, br']) {
    const plain = await get(server.origin, '/dist/psx_gte.wasm', 'GET', encoding === undefined ? {} : { 'Accept-Encoding': encoding });
    assert.equal(plain.headers['content-encoding'], undefined, String(encoding));
    assert.equal(Number(plain.headers['content-length']), wasm.length);
    assert.deepEqual(plain.raw, wasm);
  }
  const page = await get(server.origin, '/playground/', 'GET', { 'Accept-Encoding': 'gzip' });
  assert.match(gunzipSync(page.raw).toString(), /<title>psx-gte playground<\/title>/);
});

test('serves another folder given as its argument, and names one that is not', async () => {
  const other = await startServer(join(packageDir, 'playground'));
  try {
    assert.match((await get(other.origin, '/index.html')).body, /<title>psx-gte playground<\/title>/);
    assert.equal((await get(other.origin, '/')).status, 200, 'its own root, not a redirect');
    assert.equal((await get(other.origin, '/../src/index.js')).status, 403);
  } finally {
    other.child.kill();
  }
  const missing = spawnSync(process.execPath, [script, join(packageDir, 'no-such-folder')], { encoding: 'utf8' });
  assert.equal(missing.status, 2);
  assert.match(missing.stderr, /^psx-gte playground: .*no-such-folder is not a folder\n$/);
});

test('a bad PORT or a port in use ends the server with a one-line message', async () => {
  const bad = spawnSync(process.execPath, [script], { env: { ...process.env, PORT: '80a' }, encoding: 'utf8' });
  assert.equal(bad.status, 2);
  assert.equal(bad.stderr, 'psx-gte playground: PORT must be a number 0-65535, got "80a"\n');
  const port = new URL(server.origin).port;
  const busy = spawnSync(process.execPath, [script], { env: { ...process.env, PORT: port }, encoding: 'utf8', timeout: 10000 });
  assert.equal(busy.status, 1);
  assert.equal(busy.stderr, `psx-gte playground: port ${port} is in use; set PORT to another\n`);
});
