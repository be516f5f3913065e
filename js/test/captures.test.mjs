// The hardware captures (../shared/hw/gte-captures.log beside the checkout)
// replayed through the JavaScript API: every register of every case.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createGte } from '../src/index.js';
import { replayAll } from './capture_format.mjs';

const capturesPath = fileURLToPath(new URL('../../../shared/hw/gte-captures.log', import.meta.url));
const absent = !existsSync(capturesPath);
if (absent) console.log(`no hardware captures at ${capturesPath}: the capture replay is skipped`);

test('hardware captures replay through the JavaScript API, 1,150 of 1,150', { skip: absent && `no hardware captures at ${capturesPath}` }, async (t) => {
  const gte = await createGte();
  const result = replayAll(gte, readFileSync(capturesPath, 'latin1'));
  for (const [group, [passed, cases]] of result.byGroup) t.diagnostic(`${group} ${passed}/${cases}`);
  t.diagnostic(`total ${result.passed}/${result.cases}`);
  assert.deepEqual(result.failures, []);
  assert.equal(result.cases, 1150);
  assert.equal(result.byGroup.size, 23, 'the 22 commands and the register-only group');
  assert.equal(result.passed, result.cases);
  gte.dispose();
});
