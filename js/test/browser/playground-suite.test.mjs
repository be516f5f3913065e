// The playground replaying the JSON suite (suite/v2 of the repository) in
// Debian's chromium: committed files picked from the server's list, chosen
// and dropped, every case matching; copies with one value changed, exactly
// that case differing with its element named and opening in the registers;
// files that are not the suite. And the server's part: the committed files
// served where they lie, and nothing else of the repository.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync, gzipSync } from 'node:zlib';
import { DATA } from '../../src/node.js';
import { hex8, registers } from '../../playground/names.js';
import { startServer } from '../server.mjs';
import { launch } from './chromium.mjs';
import { allCells, openPlayground } from './playground-page.mjs';

const packageDir = fileURLToPath(new URL('../..', import.meta.url));
const suiteDir = fileURLToPath(new URL('../../../suite/v2/', import.meta.url));
const v1Dir = fileURLToPath(new URL('../../../suite/v1/', import.meta.url));
const committed = readdirSync(suiteDir).filter((name) => name.endsWith('.json.gz')).sort();
const bytesOf = (name) => readFileSync(join(suiteDir, name));
const fileOf = (name) => JSON.parse(gunzipSync(bytesOf(name)).toString('utf8'));
const casesOf = (name) => fileOf(name).cases;

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.child.kill();
});

const open = () => openPlayground(browser, server.origin);

// Gives the page a file through the file input, or dropped on the Cases panel.
async function give(page, how, name, bytes) {
  if (how === 'chosen') return page.setInputFiles('#suite-file', { name, mimeType: 'application/gzip', buffer: bytes });
  const transfer = await page.evaluateHandle(({ name, base64 }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    return transfer;
  }, { name, base64: bytes.toString('base64') });
  await page.dispatchEvent('.panel.cases', 'dragover', { dataTransfer: transfer });
  assert.ok(await page.$eval('.panel.cases', (panel) => panel.classList.contains('dropping')), 'the panel shows it takes the drop');
  await page.dispatchEvent('.panel.cases', 'drop', { dataTransfer: transfer });
  assert.ok(!(await page.$eval('.panel.cases', (panel) => panel.classList.contains('dropping'))));
}

// The summary once the file named is replayed (or refused).
async function replayed(page, name) {
  await page.waitForFunction((prefix) => {
    const text = document.getElementById('case-summary').textContent;
    return text.startsWith(prefix) && !text.startsWith(`Reading ${prefix}`);
  }, `${name}: `);
  return page.textContent('#case-summary');
}

const listed = (page) => page.$$eval('#case-list li', (items) => items.map((i) => [i.dataset.status, i.textContent]));
const detailRows = (page) => page.$$eval('#case-detail .differences tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
const literal = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const summaryOf = (name, counts) => new RegExp(`^${literal(name)}: ${counts}\\. Read in \\d+ ms, replayed in \\d+ ms\\.$`);

test('a committed file from the server\'s list, one chosen and one dropped replay with every case matching', async () => {
  const page = await open();
  assert.deepEqual(await page.$$eval('#suite-pick option', (options) => options.map((o) => o.value)), committed);
  assert.equal(committed.length, 25);
  const ways = [['RTPT.json.gz', 'picked'], ['registers.json.gz', 'chosen'], ['divider.json.gz', 'dropped']];
  for (const [name, how] of ways) {
    if (how === 'picked') {
      await page.selectOption('#suite-pick', name);
      await page.click('#suite-replay');
    } else await give(page, how, name, bytesOf(name));
    const count = casesOf(name).length;
    assert.ok(count >= 2000, `${name}: ${count} cases`);
    assert.match(await replayed(page, name), summaryOf(name, `${count} cases: ${count} match`), how);
    assert.deepEqual(await listed(page), [], `${name}: no case listed`);
    assert.equal(await page.textContent('#case-errors'), '');
  }
  // A file of the frozen format v1 too, whose registers are written in number order.
  const v1 = readFileSync(join(v1Dir, 'SQR.json.gz'));
  await give(page, 'chosen', 'v1-SQR.json.gz', v1);
  assert.match(await replayed(page, 'v1-SQR.json.gz'), summaryOf('v1-SQR.json.gz', '2000 cases: 2000 match'));
  await page.finish([`${server.origin}/suite/v2/RTPT.json.gz`]);
});

// One value changed in a copy of a committed file: which case, and the rows its detail must show.
const binary = (v) => (v >>> 0).toString(2).padStart(32, '0').replace(/(\d{4})(?=\d)/g, '$1 ');
const changes = [
  {
    file: 'RTPS.json.gz', index: 3, what: 'final SY2',
    change(c) {
      const got = c.final.data[DATA.SXY2];
      c.final.data[DATA.SXY2] = (got ^ 0x10000) >>> 0;
      return { names: 'SXY2', rows: [['final', `SXY2 r[${DATA.SXY2}]`, `0x${hex8(got ^ 0x10000)}`, `0x${hex8(got)}`, `${binary(got)} bit 16`],
        ['', 'SY2', String((got ^ 0x10000) >> 16), String(got >> 16), '']] };
    },
  },
  {
    file: 'RTPT.json.gz', index: 9, what: 'the third vertex\'s SX2',
    change(c) {
      const got = c.vertices[2][3];
      c.vertices[2][3] = got + 1;
      return { names: 'SX2', rows: [['vertex 2', 'SX2', String(got + 1), String(got), '']] };
    },
  },
  {
    file: 'registers.json.gz', index: 40, what: 'a read in the register moves',
    change(c) {
      const i = c.operations.findIndex((o) => o.op === 'read_ctrl');
      const { reg, value: got } = c.operations[i];
      c.operations[i].value = (got ^ 1) >>> 0;
      const { name } = registers[32 + reg];
      return { names: name, rows: [[`move ${i + 1}`, `${name} r[${32 + reg}]`, `0x${hex8(got ^ 1)}`, `0x${hex8(got)}`, `${binary(got)} bit 0`]] };
    },
  },
  {
    file: 'divider.json.gz', index: 1234, what: 'a quotient',
    change(c) {
      const got = c.quotient;
      c.quotient = got ^ 4;
      return { names: 'quotient', rows: [[`n ${c.n}, d ${c.d}`, 'quotient', String(got ^ 4), String(got), '']] };
    },
  },
];

test('a copy with one value changed shows exactly that case differing, the element named, and it opens in the registers', async () => {
  const page = await open();
  for (const { file, index, what, change } of changes) {
    const suite = fileOf(file);
    const { cases } = suite;
    const original = structuredClone(cases[index]);
    const { names, rows } = change(cases[index]);
    const name = `changed-${file}`;
    await give(page, 'chosen', name, gzipSync(JSON.stringify(suite)));
    assert.match(await replayed(page, name), summaryOf(name, `${cases.length} cases: ${cases.length - 1} match, 1 differs`), what);
    assert.deepEqual(await listed(page), [['differ', `differs ${original.name}: ${names}`]], what);
    assert.equal(await page.textContent('#case-detail h3'), `${original.name}: differs`);
    const shown = await detailRows(page);
    assert.deepEqual(shown.slice(0, rows.length), rows, what);
    if (file === 'RTPS.json.gz') {
      assert.equal(shown.length, rows.length, 'SXY2 and its one differing element, SY2');
      assert.deepEqual(await page.$$eval('#case-detail mark', (marks) => marks.map((m) => Number(m.dataset.bit))), [16]);
      // Opening it loads the registers the case starts from and its word; Run gives its final registers.
      await page.click('#case-detail .open-case');
      const words = (values) => [...values.data, ...values.ctrl].map(hex8);
      assert.deepEqual(await allCells(page), words(original.before));
      assert.equal(await page.inputValue('#word'), hex8(original.word));
      assert.match(await page.textContent('#last-run'), /^Case loaded: 64 writes, command RTPS sf=[01] lm=[01]; Run runs it\.$/);
      assert.equal(await page.textContent('#flag-word'), '0xfffff000', 'every FLAG bit the case starts with named in its row');
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 1280, 'and the tables no wider for it');
      await page.click('#run');
      assert.deepEqual(await allCells(page), words(original.final));
    }
    if (file === 'divider.json.gz') assert.equal(await page.$$eval('#case-detail .open-case', (b) => b.length), 0, 'no registers to open');
  }
  await page.finish();
});

test('a file that is not the suite is named with what it is not, and a malformed case is not run', async () => {
  const page = await open();
  const nclip = fileOf('NCLIP.json.gz');
  const good = nclip.cases[0];
  const noFinal = { ...good, name: 'no final' };
  delete noFinal.final;
  const refused = [
    ['notes.txt', Buffer.from('Test 1\n'), 'neither gzip nor JSON'],
    ['cut.json.gz', bytesOf('NCLIP.json.gz').subarray(0, 4096), 'a gzip file that does not decompress'],
    ['object.json', Buffer.from(JSON.stringify(good)), 'neither a suite file\'s object nor a JSON array of cases'],
    ['v3.json', Buffer.from(JSON.stringify({ ...nclip, format: 'psx-gte-suite/3' })), 'a suite file of format "psx-gte-suite/3", not psx-gte-suite/2'],
    ['shuffled.json', Buffer.from(JSON.stringify({ ...nclip, write_order: [0, ...nclip.write_order.slice(0, 63)] })),
      '"write_order" is not the 64 register numbers, each once'],
  ];
  for (const [name, bytes, why] of refused) {
    await give(page, 'chosen', name, bytes);
    assert.equal(await replayed(page, name), `${name}: not replayed.`);
    assert.match(await page.textContent('#case-errors'), new RegExp(`^${literal(name)}: ${why}`));
    assert.deepEqual(await listed(page), []);
  }
  await give(page, 'chosen', 'odd.json', Buffer.from(JSON.stringify({ ...nclip, cases: [good, noFinal] })));
  assert.match(await replayed(page, 'odd.json'), summaryOf('odd.json', '2 cases: 1 match, 1 malformed'));
  assert.deepEqual(await listed(page), [['malformed', 'malformed no final']]);
  assert.equal(await page.textContent('#case-detail .error'), '"final" must hold "data" and "ctrl", 32 words each');
  assert.equal(await page.$$eval('#case-detail .open-case', (b) => b.length), 0);
  await page.finish();
});

// A request with the path exactly as written.
function get(origin, path) {
  return new Promise((resolve, reject) => {
    request(`${origin}/`, { path }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], headers: res.headers, raw: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

test('the server lists the committed files and serves them where they lie, and nothing else of the repository', async () => {
  const listing = await get(server.origin, '/suite/v2/');
  assert.equal(listing.type, 'application/json; charset=utf-8');
  assert.deepEqual(JSON.parse(listing.raw), { files: committed.map((name) => ({ name, bytes: bytesOf(name).length })) });
  const file = await get(server.origin, '/suite/v2/divider.json.gz');
  assert.equal(file.type, 'application/gzip');
  assert.equal(file.headers['content-encoding'], undefined, 'the page decompresses it');
  assert.deepEqual(file.raw, bytesOf('divider.json.gz'));
  for (const [path, status] of [
    ['/suite/v2', 301],
    ['/suite/v2/missing.json.gz', 404],
    ['/suite/v2/names.json', 404], // only the case files
    ['/suite/README.md', 404],
    ['/suite/v1/SQR.json.gz', 404],
    ['/suite/v2/../v1/SQR.json.gz', 404], // js/suite/v1/: the package folder has none
    ['/suite/v2/..%2fschema.json', 404],
    ['/suite/v2/%2e%2e/%2e%2e/%2e%2e/psx/gte.h', 403],
  ]) assert.equal((await get(server.origin, path)).status, status, path);
  // Serving another folder, there is no suite beside it.
  const other = await startServer(join(packageDir, 'playground'));
  try {
    assert.equal((await get(other.origin, '/suite/v2/')).status, 404);
  } finally {
    other.child.kill();
  }
});
