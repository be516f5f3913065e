// psx-gte for require(): the constants at once, and the rest from the ES
// module entry (node.js) once createGte() or load() has imported it, so both
// module systems share one module and its objects. Creation stays async.
'use strict';

const constants = require('../dist/constants.cjs');

let api = null;
let importing = null;
const esm = () => (importing ??= import('./node.js').then((m) => (api = m)));

exports.createGte = async (options) => (await esm()).createGte(options);
exports.load = async (options) => (await esm()).load(options);

for (const name of ['commandCycles', 'controlRegisterName', 'dataRegisterName', 'describeCommand', 'disassemble',
  'flagBitName', 'unrDivide']) {
  exports[name] = (...args) => {
    if (api === null) throw new Error(`${name}: the WebAssembly module is not loaded yet: await createGte() or load() first`);
    return api[name](...args);
  };
}

Object.assign(exports, constants);
