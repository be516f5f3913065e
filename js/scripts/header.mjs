// Reads the register numbers and FLAG bits out of psx/gte.h, so that the
// JavaScript constants come from the same lists as the C enumerations.
import { readFileSync } from 'node:fs';

// The names inside a function-like X-macro list: `#define NAME(X) X(A) X(B) ...`,
// continued over backslash-ended lines.
function xMacroNames(text, macro) {
  const start = text.indexOf(`#define ${macro}(X)`);
  if (start < 0) throw new Error(`psx/gte.h: no #define ${macro}(X)`);
  let end = start;
  do {
    end = text.indexOf('\n', end + 1);
  } while (end > 0 && text[end - 1] === '\\');
  const body = text.slice(start + `#define ${macro}(X)`.length, end);
  return [...body.matchAll(/\bX\((\w+)\)/g)].map((m) => m[1]);
}

// A frozen object mapping each of 32 names to its register number.
function registerNumbers(names, macro) {
  if (names.length !== 32 || new Set(names).size !== 32) {
    throw new Error(`psx/gte.h: ${macro} lists ${names.length} names, expected 32 distinct ones`);
  }
  return Object.fromEntries(names.map((name, i) => [name, i]));
}

export function readHeader(path) {
  const text = readFileSync(path, 'utf8');
  const data = registerNumbers(xMacroNames(text, 'PSX_GTE_DATA_REGISTERS'), 'PSX_GTE_DATA_REGISTERS');
  const ctrl = registerNumbers(xMacroNames(text, 'PSX_GTE_CONTROL_REGISTERS'), 'PSX_GTE_CONTROL_REGISTERS');
  const flag = {};
  for (const m of text.matchAll(/^#define PSX_GTE_FLAG_(\w+)\s+0x([0-9A-Fa-f]{1,8})u?\b/gm)) {
    flag[m[1]] = parseInt(m[2], 16);
  }
  if (flag.ERROR !== 0x80000000 || Object.keys(flag).length < 21) {
    throw new Error('psx/gte.h: the PSX_GTE_FLAG_* defines were not found');
  }
  return { data, ctrl, flag };
}
