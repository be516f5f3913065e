// Vectors from the native gte-vectors (fixed seed) replayed through the
// package: every register of every case as the native build computed it, with
// and without hooks, and the hooks' fields agreeing with what was stored.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createGte, DATA, OP, OPCODE_MASK } from '../src/node.js';
import { caseSetup, runCase } from '../playground/capture.js';
import { describeFailure, parseCaptures, replayAll } from './capture_format.mjs';
import { nativeVectors, nativeVectorsTool } from './native.mjs';

const SEED = 20261216;
const COUNT = 22000; // 1,000 per command

const low16 = (w) => (w << 16) >> 16;
const high16 = (w) => w >> 16;

test(`${COUNT} native vectors (seed ${SEED}) give the native results through the package`, async (t) => {
  const text = nativeVectors(nativeVectorsTool((m) => t.diagnostic(m)), SEED, COUNT);

  await t.test('plain objects', async () => {
    const gte = await createGte();
    const result = replayAll(gte, text);
    assert.deepEqual(result.failures, []);
    assert.equal(result.cases, COUNT);
    assert.equal(result.byGroup.size, 22);
    assert.equal(result.passed, COUNT);
    gte.dispose();
  });

  await t.test('objects with both hooks; each vertex matches the registers it left', async () => {
    const gte = await createGte();
    let plain = [];
    let precise = [];
    gte.setVertexHook((v) => plain.push(v));
    gte.setPreciseVertexHook((v) => precise.push(v));
    const failures = [];
    let projected = 0;
    for (const c of parseCaptures(text)) {
      plain = [];
      precise = [];
      const result = runCase(gte, c);
      if (result.status !== 'match') failures.push(describeFailure(c, result));
      const { writes, word } = caseSetup(c);
      const op = word & OPCODE_MASK;
      const vertices = op === OP.RTPS ? [0] : op === OP.RTPT ? [0, 1, 2] : [];
      assert.equal(plain.length, vertices.length, `${c.group} Test ${c.name}: plain hook calls`);
      assert.equal(precise.length, vertices.length, `${c.group} Test ${c.name}: precise hook calls`);
      const written = new Map(writes.map((w) => [w.r, w.value]));
      for (const [i, n] of vertices.entries()) {
        // RTPS leaves its vertex in SXY2/SZ3; RTPT leaves vertex n in SXY(n)/SZ(n+1).
        const sxy = gte.readData(op === OP.RTPS ? DATA.SXY2 : DATA.SXY0 + n);
        const sz = gte.readData(op === OP.RTPS ? DATA.SZ3 : DATA.SZ1 + n);
        const xy = written.get(DATA.VXY0 + 2 * n) | 0;
        const expected = {
          vx: low16(xy), vy: high16(xy), vz: low16(written.get(DATA.VZ0 + 2 * n) | 0),
          sx2: low16(sxy), sy2: high16(sxy),
        };
        assert.deepEqual(plain[i], expected, `${c.group} Test ${c.name} vertex ${n}`);
        const p = precise[i];
        assert.deepEqual({ vx: p.vx, vy: p.vy, vz: p.vz, sx2: p.sx2, sy2: p.sy2 }, expected);
        assert.equal(p.vertex, n);
        assert.equal(p.sz3, sz);
        // The full-width sum reproduces the stored point once shifted and clamped.
        const clamp = (x) => Math.min(0x3ff, Math.max(-0x400, Math.floor(x / 0x10000)));
        assert.equal(clamp(p.screenX), p.sx2);
        assert.equal(clamp(p.screenY), p.sy2);
        assert.ok(p.quotient >= 0 && p.quotient <= 0x1ffff && Number.isSafeInteger(p.z));
        projected += 1;
      }
    }
    assert.deepEqual(failures.slice(0, 10), []);
    assert.equal(projected, 1000 + 3 * 1000);
    gte.dispose();
  });
});
