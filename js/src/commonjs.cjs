// The body of the CommonJS entries (index.cjs, inline.cjs): the constants at
// once, and the rest from an ES module entry once createGte() or load() has
// imported it, so both module systems share one module and its objects.
// Creation stays async.
'use strict';

const constants = require('../dist/constants.cjs');

const FUNCTIONS = ['commandCycles', 'controlRegisterName', 'dataRegisterName', 'describeCommand', 'disassemble',
  'flagBitName', 'unrDivide'];

/** Fills a CommonJS entry's exports (`target`); `importEntry()` imports the ES module entry it stands for. */
module.exports = function commonjsEntry(target, importEntry) {
  let api = null;
  let importing = null;
  const esm = () => (importing ??= importEntry().then((m) => (api = m)));

  target.createGte = async (options) => (await esm()).createGte(options);
  target.load = async (options) => (await esm()).load(options);
  for (const name of FUNCTIONS) {
    target[name] = (...args) => {
      if (api === null) throw new Error(`${name}: the WebAssembly module is not loaded yet: await createGte() or load() first`);
      return api[name](...args);
    };
  }
  Object.assign(target, constants);
};
