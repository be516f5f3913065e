// The hardware captures (../shared/hw/gte-captures.log beside the checkout)
// replayed through the JavaScript API with the playground's reader: every
// line of the file read, every register of every case.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { createGte } from '../src/node.js';
import { replayAll } from './capture_format.mjs';

const capturesPath = fileURLToPath(new URL('../../../shared/hw/gte-captures.log', import.meta.url));

test('hardware captures replay through the JavaScript API, 1,150 of 1,150, no line unread', { skip: !existsSync(capturesPath) && `no hardware captures at ${capturesPath}` }, async (t) => {
  const text = readFileSync(capturesPath, 'latin1');
  const gte = await createGte();
  const result = replayAll(gte, text);
  for (const [group, [passed, cases]] of result.byGroup) t.diagnostic(`${group} ${passed}/${cases}`);
  t.diagnostic(`total ${result.passed}/${result.cases}`);
  assert.deepEqual(result.failures, []);
  assert.equal(result.cases, 1150);
  assert.equal(result.byGroup.size, 23, 'the 22 commands and the register-only group');
  assert.equal(result.passed, result.cases);
  assert.equal(result.steps, text.split('\n').filter((l) => /^[<>] r\[|^GTE 0x/.test(l)).length, 'every write, command and read kept');
  gte.dispose();
});
