// npm run playground: serves the package folder (js/) on 127.0.0.1 so that
// the page in playground/ can load src/ and dist/ as a browser would; with a
// folder as its argument, that folder instead. PORT overrides 8080; PORT=0
// takes a free port. Only files under the folder are served, gzipped for
// clients that take it; and, beside the package folder, the repository's JSON
// suite: its committed .json.gz files under /suite/v2/, read where they lie,
// and their list at /suite/v2/ itself.
import { createReadStream, existsSync, statSync } from 'node:fs';
import { readdir, realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { constants as zlib, createGzip } from 'node:zlib';

const HOST = '127.0.0.1';
const ownFolder = process.argv[2] === undefined;
const root = (ownFolder ? fileURLToPath(new URL('..', import.meta.url)) : resolve(process.argv[2])).replace(/[\\/]$/, '');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/plain; charset=utf-8',
  '.gz': 'application/gzip',
};

// The suite's URL and folder (null when the server has another folder, or the
// checkout has no suite); only its *.json.gz files are served from it.
const SUITE_URL = '/suite/v2/';
const SUITE_FILE = /^[\w.-]+\.json\.gz$/;
const suiteFolder = ownFolder ? resolve(root, '..', 'suite', 'v2') : null;
const suiteDir = suiteFolder !== null && statSync(suiteFolder, { throwIfNoEntry: false })?.isDirectory() ? suiteFolder : null;
const suiteMount = resolve(root, `.${SUITE_URL}`); // where its URL would lie inside the folder

function fail(message, status) {
  console.error(`psx-gte playground: ${message}`);
  process.exit(status);
}

// Types worth compressing: text of every kind and WebAssembly (a .wasm shrinks to about a seventh).
const COMPRESSIBLE = /^(?:text\/|application\/(?:json|wasm)|image\/svg)/;

// Whether the request's Accept-Encoding takes gzip (not refused with q=0).
function takesGzip(header = '') {
  return header.split(',').some((part) => {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean);
    return (coding === 'gzip' || coding === '*') && (q === undefined || Number(q[1]) > 0);
  });
}

function port() {
  const text = process.env.PORT ?? '8080';
  if (!/^\d{1,5}$/.test(text) || Number(text) > 65535) fail(`PORT must be a number 0-65535, got ${JSON.stringify(text)}`, 2);
  return Number(text);
}

const within = (folder, path) => path === folder || path.startsWith(folder + sep);
const inside = (path) => within(root, path);

// A suite file's path (or the list) for a request under SUITE_URL: only a
// *.json.gz file directly in the suite folder, which no link leads out of.
async function locateSuite(path, pathname) {
  if (path === suiteMount) return pathname.endsWith('/') ? { listing: true } : { redirect: SUITE_URL };
  const name = relative(suiteMount, path);
  if (!SUITE_FILE.test(name)) return { status: 404 };
  let real;
  try {
    real = await realpath(join(suiteDir, name));
  } catch {
    return { status: 404 };
  }
  if (!within(await realpath(suiteDir), real)) return { status: 403 };
  return (await stat(real)).isFile() ? { file: real } : { status: 404 };
}

// The suite's files by name with their sizes, as JSON: { files: [{ name, bytes }] }.
async function suiteListing() {
  const names = (await readdir(suiteDir)).filter((name) => SUITE_FILE.test(name)).sort();
  const files = await Promise.all(names.map(async (name) => ({ name, bytes: (await stat(join(suiteDir, name))).size })));
  return JSON.stringify({ files });
}

// The file a request names (or the suite's list), or a status: 400 for a
// malformed path, 403 for one that leaves the root (also through a symbolic
// link), 404 for none.
async function locate(rawPath) {
  let pathname;
  try {
    pathname = decodeURIComponent(rawPath);
  } catch {
    return { status: 400 };
  }
  if (pathname.includes('\0') || !pathname.startsWith('/')) return { status: 400 };
  const path = resolve(root, `.${pathname}`);
  if (!inside(path)) return { status: 403 };
  if (suiteDir !== null && within(suiteMount, path)) return locateSuite(path, pathname);
  let real;
  try {
    real = await realpath(path);
  } catch {
    return { status: 404 };
  }
  if (!inside(real)) return { status: 403 };
  const info = await stat(real);
  if (info.isDirectory()) {
    // Redirect to the folder's own path, never to the request's text (no //host).
    if (!pathname.endsWith('/')) return { redirect: `/${relative(root, real).split(sep).map(encodeURIComponent).join('/')}/` };
    const index = resolve(real, 'index.html');
    return existsSync(index) ? { file: index } : { status: 404 };
  }
  return info.isFile() ? { file: real } : { status: 404 };
}

async function handle(request, response) {
  const send = (status, text, headers = {}) => {
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
    response.end(request.method === 'HEAD' ? undefined : `${text}\n`);
  };
  if (request.method !== 'GET' && request.method !== 'HEAD') return send(405, 'method not allowed', { Allow: 'GET, HEAD' });
  const rawPath = request.url.split(/[?#]/, 1)[0];
  // The package folder's root has no page of its own: the playground is the one.
  const found = ownFolder && rawPath === '/' ? { redirect: '/playground/' } : await locate(rawPath);
  if (found.redirect) return send(301, 'moved', { Location: found.redirect });
  if (found.status) return send(found.status, { 400: 'bad request', 403: 'forbidden', 404: 'not found' }[found.status]);
  if (found.listing) return send(200, await suiteListing(), { 'Content-Type': TYPES['.json'], 'Cache-Control': 'no-cache' });
  const info = await stat(found.file);
  const type = TYPES[extname(found.file).toLowerCase()] ?? 'application/octet-stream';
  const gzip = COMPRESSIBLE.test(type) && takesGzip(request.headers['accept-encoding']);
  response.writeHead(200, {
    'Content-Type': type,
    ...(gzip ? { 'Content-Encoding': 'gzip' } : { 'Content-Length': info.size }),
    ...(COMPRESSIBLE.test(type) ? { Vary: 'Accept-Encoding' } : {}),
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  });
  if (request.method === 'HEAD') return response.end();
  const file = createReadStream(found.file).on('error', () => response.destroy());
  if (!gzip) return file.pipe(response);
  file.pipe(createGzip({ level: zlib.Z_BEST_COMPRESSION })).on('error', () => response.destroy()).pipe(response);
}

if (!ownFolder && !statSync(root, { throwIfNoEntry: false })?.isDirectory()) fail(`${process.argv[2]} is not a folder`, 2);
const server = createServer((request, response) => {
  handle(request, response).catch(() => {
    if (!response.headersSent) response.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end();
  });
});
server.on('error', (e) => fail(e.code === 'EADDRINUSE' ? `port ${e.port} is in use; set PORT to another` : e.message, 1));
server.listen(port(), HOST, () => {
  if (!ownFolder) return console.log(`psx-gte playground: serving ${root} on http://${HOST}:${server.address().port}/`);
  if (!existsSync(resolve(root, 'dist', 'psx_gte.wasm'))) {
    console.log('psx-gte playground: dist/psx_gte.wasm is missing; run npm run build first');
  }
  console.log(`psx-gte playground: http://${HOST}:${server.address().port}/playground/`);
});
