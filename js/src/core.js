// psx-gte: the C++ model of the PSX geometry coprocessor, compiled to
// WebAssembly. This file only moves values between JavaScript and the module;
// every result comes from the compiled psx/ sources. It reads no file and
// imports nothing of a host: the entries (index.js for browsers and workers,
// node.js, inline.js, index.cjs) say where the module comes from.
import { FIELDS } from '../dist/constants.js';

const RECORD_BYTES = 256; // psx_gte_state: data registers 0-31, then control 0-31
const RECORD_WORDS = 64;
const HOOK_VERTEX = 1; // bits of psx_gte_js_command's hooks
const HOOK_PRECISE = 2;
// Symbol.dispose where the host has it (for `using`); a private symbol elsewhere.
const DISPOSE = typeof Symbol.dispose === 'symbol' ? Symbol.dispose : Symbol('dispose');

// ---- Loading ---------------------------------------------------------------

// The objects whose commands with hooks are running, innermost last (a hook may
// start a command on another object); a command's index here is the number its
// hooks pass back.
const calls = [];
let dispatchVertex; // set by Gte's static block: they reach its private fields
let dispatchPreciseVertex;

const imports = {
  env: {
    vertex: (call, vx, vy, vz, sx2, sy2) => dispatchVertex(calls[call], vx, vy, vz, sx2, sy2),
    precise_vertex: (call, ...fields) => dispatchPreciseVertex(calls[call], ...fields),
  },
};

// The one instance every object shares, once loaded: its exports, memory and
// the scratch record. Nothing is loaded until createGte() or load() asks.
let wasm = null;
let memory = null;
let scratch = 0;
let loading = null; // { source, promise } of the load under way or done
let loadNow = null; // the entry's synchronous load of its default module (Node's), or null

const Response_ = globalThis.Response;
const OPTIONS = ['wasm']; // what createGte and load take
const SOURCE_KINDS = 'a URL, a string, a Response or a promise of one, bytes (an ArrayBuffer or a typed array) or a WebAssembly.Module';

// The instance from a source the caller gave or the entry's default.
// `open(url, where)` gives a Response or bytes for a URL (the entry's way to read it).
async function instantiate(source, open, where) {
  if (source instanceof WebAssembly.Module) return WebAssembly.instantiate(source, imports);
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
    return (await WebAssembly.instantiate(source, imports)).instance;
  }
  if (source instanceof URL || typeof source === 'string') return instantiate(await open(source, where), open, where);
  if (Response_ !== undefined && source instanceof Response_) return fromResponse(source);
  if (source !== null && typeof source?.then === 'function') {
    const settled = await source;
    if (settled !== null && typeof settled?.then === 'function') throw new TypeError(`${where}: wasm resolved to another promise`);
    return instantiate(settled, open, where);
  }
  throw new TypeError(`${where}: wasm must be ${SOURCE_KINDS}, got ${describe(source)}`);
}

async function fromResponse(response) {
  if (!response.ok) throw new Error(`psx-gte: cannot load the WebAssembly module from ${response.url || 'a Response'}: HTTP ${response.status}`);
  // Compiled while it downloads when served as application/wasm; other types from the bytes.
  const type = response.headers.get('Content-Type') ?? '';
  if (typeof WebAssembly.instantiateStreaming === 'function' && type.split(';')[0].trim() === 'application/wasm') {
    return (await WebAssembly.instantiateStreaming(response, imports)).instance;
  }
  const bytes = await response.arrayBuffer();
  if (!isWasm(bytes)) {
    // Most often a dev server's page in place of a file it does not serve.
    const start = String.fromCharCode(...new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 15))).replace(/[^ -~]/g, '.');
    throw new Error(`psx-gte: no WebAssembly module at ${response.url || 'a Response'}: it is served as ${type || 'no type'} and starts ` +
      `${JSON.stringify(start)}, a page in place of the file? (Vite's dev server needs optimizeDeps.exclude: ['psx-gte']: see the package's README, "Vite")`);
  }
  return (await WebAssembly.instantiate(bytes, imports)).instance;
}

// Whether bytes start as a WebAssembly module does: "\0asm".
const isWasm = (bytes) => bytes.byteLength >= 4 && new Uint32Array(bytes.slice(0, 4))[0] === 0x6d736100;

function adopt(instance) {
  wasm = instance.exports;
  memory = wasm.memory;
  nextRecord = Math.ceil(wasm.__heap_base.value / 8) * 8;
  scratch = allocateRecord();
  layOutInfo();
}

/**
 * createGte and load for an entry (browser, Node, inlined) whose defaults are
 * `defaultWasm()`, the source used when the caller gives none, and `open(url, where)`.
 * An entry that can read its default module at once (`openSync(url)`, Node's)
 * loads it on the first call of a module-level function that finds nothing
 * loaded, as the package did before loading became the caller's choice.
 */
export function entry({ defaultWasm, open, openSync }) {
  if (openSync !== undefined) {
    loadNow = () => {
      adopt(new WebAssembly.Instance(new WebAssembly.Module(openSync(defaultWasm())), imports));
      loading = { source: undefined, promise: Promise.resolve() };
    };
  }
  function load(options, where) {
    if (options !== undefined && (options === null || typeof options !== 'object')) {
      throw new TypeError(`${where}: options must be an object, got ${describe(options)}`);
    }
    // A misspelt option would otherwise load the default module without a word.
    const unknown = Object.keys(options ?? {}).find((key) => !OPTIONS.includes(key));
    if (unknown !== undefined) {
      throw new TypeError(`${where}: unknown option ${JSON.stringify(unknown)}; the options are: ${OPTIONS.join(', ')}`);
    }
    const given = options?.wasm;
    if (loading !== null) {
      if (given !== undefined && given !== loading.source) {
        throw new Error(`${where}: the module is already loaded from another source; only the first load reads the wasm option`);
      }
      return loading.promise;
    }
    const source = given ?? defaultWasm();
    const promise = instantiate(source, open, where).then(adopt, (e) => {
      loading = null; // a later call may try again
      throw e;
    });
    loading = { source: given, promise };
    return promise;
  }
  return {
    /** A new coprocessor, every register 0; the first call loads the module. */
    async createGte(options) {
      await load(options, 'createGte');
      return new Gte(allocateRecord());
    },
    /** Loads the module, so that the module-level functions can be called. */
    async load(options) {
      await load(options, 'load');
    },
  };
}

// Fetches a URL (a string relative to the page or worker, as fetch takes it).
export async function fetchWasm(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`psx-gte: cannot load the WebAssembly module from ${url}: HTTP ${response.status}`);
  return response;
}

// The module's exports for a call that needs them.
function module(where) {
  if (wasm === null && loading === null && loadNow !== null) loadNow();
  if (wasm === null) throw new Error(`${where}: the WebAssembly module is not loaded yet: await createGte() or load() first`);
  return wasm;
}

// ---- Records in the module's memory ------------------------------------------

// One 256-byte record per object, handed out above the module's own data and
// stack; the memory grows a page (256 records) at a time.
const freeRecords = [];
let nextRecord = 0;

function allocateRecord() {
  if (freeRecords.length > 0) return freeRecords.pop();
  if (nextRecord + RECORD_BYTES > memory.buffer.byteLength) memory.grow(1);
  const record = nextRecord;
  nextRecord += RECORD_BYTES;
  return record;
}

// Records of objects collected without dispose() come back here.
const collected = new FinalizationRegistry((record) => freeRecords.push(record));

// Scratch space for what the module writes: text (psx_gte_disassemble), a psx_gte_command_info.
const SCRATCH_BYTES = RECORD_BYTES;

let view = null;
function memoryView() {
  if (view?.buffer !== memory.buffer) view = new DataView(memory.buffer); // new, or grown
  return view;
}

function cString(address) {
  const bytes = new Uint8Array(memory.buffer);
  let text = '';
  for (let i = address; bytes[i] !== 0; ++i) text += String.fromCharCode(bytes[i]);
  return text;
}

// ---- Argument checks: nothing is coerced ------------------------------------

function describe(value) {
  switch (typeof value) {
    case 'string': return JSON.stringify(value);
    case 'bigint': return `${value}n`;
    case 'object': return value === null ? 'null' : 'an object';
    case 'function': return 'a function';
    case 'symbol': return 'a symbol';
    default: return String(value); // number, boolean, undefined
  }
}

// A 32-bit value: any integer in -2^31 .. 2^32-1 (signed or unsigned view of the word).
function checkWord(value, name, where) {
  if (typeof value === 'number' && ((value | 0) === value || value >>> 0 === value)) return;
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new TypeError(`${where}: ${name} must be an integer, got ${describe(value)}`);
  }
  throw new RangeError(`${where}: ${name} must be in -2147483648..4294967295, got ${value}`);
}

// A register number, 0..31. The C functions take any number's low 5 bits, as
// the hardware's 5-bit field does; here a number outside is a mistake, refused.
function checkRegister(reg, where) {
  if (typeof reg === 'number' && reg >= 0 && reg <= 31 && (reg | 0) === reg) return;
  if (typeof reg !== 'number' || !Number.isInteger(reg)) {
    throw new TypeError(`${where}: reg must be an integer, got ${describe(reg)}`);
  }
  throw new RangeError(`${where}: reg must be in 0..31, got ${reg}`);
}

// A hook, or null or undefined for none: the one to store.
function checkHook(fn, where) {
  if (fn === undefined || fn === null) return null;
  if (typeof fn !== 'function') {
    throw new TypeError(`${where}: fn must be a function, null or undefined, got ${describe(fn)}`);
  }
  return fn;
}

function checkWords(words, where) {
  if (!Array.isArray(words) && !(ArrayBuffer.isView(words) && !(words instanceof DataView))) {
    throw new TypeError(`${where}: words must be an array or typed array of ${RECORD_WORDS} words, got ${describe(words)}`);
  }
  if (words.length !== RECORD_WORDS) {
    throw new RangeError(`${where}: words must hold ${RECORD_WORDS} words, got ${words.length}`);
  }
  for (let i = 0; i < RECORD_WORDS; ++i) checkWord(words[i], `words[${i}]`, where);
}

// ---- The coprocessor object -------------------------------------------------

class Gte {
  #record; // byte address of this object's psx_gte_state; 0 once disposed
  #vertexHook = null;
  #preciseHook = null;
  #hooks = 0; // HOOK_VERTEX | HOOK_PRECISE, as set
  #busy = 0; // commands of this object running with hooks (a hook may start another)

  static {
    dispatchVertex = (gte, vx, vy, vz, sx2, sy2) => {
      const hook = gte.#vertexHook;
      if (hook !== null) hook({ vx, vy, vz, sx2, sy2 });
    };
    dispatchPreciseVertex = (gte, vertex, vx, vy, vz, xLo, xHi, yLo, yHi, zLo, zHi, quotient, sx2, sy2, sz3) => {
      const hook = gte.#preciseHook;
      if (hook === null) return;
      // Each 64-bit field stays far inside 2^53, so the halves combine exactly.
      hook({
        vertex, vx, vy, vz,
        screenX: xHi * 0x100000000 + (xLo >>> 0),
        screenY: yHi * 0x100000000 + (yLo >>> 0),
        z: zHi * 0x100000000 + (zLo >>> 0),
        quotient: quotient >>> 0,
        sx2, sy2,
        sz3: sz3 >>> 0,
      });
    };
  }

  constructor(record) {
    this.#record = record;
    wasm.psx_gte_reset(record);
    collected.register(this, record, this);
  }

  #live(where) {
    if (this.#record === 0) throw new Error(`${where}: this coprocessor has been disposed`);
    return this.#record;
  }

  readData(reg) {
    const record = this.#live('readData');
    checkRegister(reg, 'readData');
    return wasm.psx_gte_read_data(record, reg) >>> 0;
  }

  writeData(reg, value) {
    const record = this.#live('writeData');
    checkRegister(reg, 'writeData');
    checkWord(value, 'value', 'writeData');
    wasm.psx_gte_write_data(record, reg, value);
  }

  readCtrl(reg) {
    const record = this.#live('readCtrl');
    checkRegister(reg, 'readCtrl');
    return wasm.psx_gte_read_ctrl(record, reg) >>> 0;
  }

  writeCtrl(reg, value) {
    const record = this.#live('writeCtrl');
    checkRegister(reg, 'writeCtrl');
    checkWord(value, 'value', 'writeCtrl');
    wasm.psx_gte_write_ctrl(record, reg, value);
  }

  command(word) {
    const record = this.#live('command');
    checkWord(word, 'word', 'command');
    if (this.#hooks === 0) {
      wasm.psx_gte_command(record, word);
      return;
    }
    // This object's hooks, as set now, for this command only; its entry in
    // `calls` goes even if a hook throws.
    const call = calls.push(this) - 1;
    this.#busy += 1;
    try {
      wasm.psx_gte_js_command(record, word, call, this.#hooks);
    } finally {
      this.#busy -= 1;
      calls.pop();
    }
  }

  reset() {
    wasm.psx_gte_reset(this.#live('reset'));
  }

  // A save state: the record's 64 stored words, so that a restore is exact
  // (a read goes through the registers' views; the stored word does not).
  toWords() {
    return this.#words('toWords');
  }

  // The words stored verbatim, with no register's write side effect; the hooks stay.
  fromWords(words) {
    this.#store(words, 'fromWords');
    return this;
  }

  saveState() {
    return this.#words('saveState');
  }

  loadState(words) {
    this.#store(words, 'loadState');
  }

  #words(where) {
    const record = this.#live(where);
    const memoryWords = memoryView();
    const words = new Uint32Array(RECORD_WORDS);
    for (let i = 0; i < RECORD_WORDS; ++i) words[i] = memoryWords.getUint32(record + 4 * i, true);
    return words;
  }

  #store(words, where) {
    const record = this.#live(where);
    checkWords(words, where);
    const memoryWords = memoryView();
    for (let i = 0; i < RECORD_WORDS; ++i) memoryWords.setUint32(record + 4 * i, words[i] >>> 0, true);
  }

  setVertexHook(fn) {
    this.#live('setVertexHook');
    this.#vertexHook = checkHook(fn, 'setVertexHook');
    this.#hooks = this.#vertexHook === null ? this.#hooks & ~HOOK_VERTEX : this.#hooks | HOOK_VERTEX;
  }

  setPreciseVertexHook(fn) {
    this.#live('setPreciseVertexHook');
    this.#preciseHook = checkHook(fn, 'setPreciseVertexHook');
    this.#hooks = this.#preciseHook === null ? this.#hooks & ~HOOK_PRECISE : this.#hooks | HOOK_PRECISE;
  }

  dispose() {
    if (this.#record === 0) return;
    if (this.#busy > 0) throw new Error('dispose: a command of this coprocessor is still running');
    collected.unregister(this);
    freeRecords.push(this.#record);
    this.#record = 0;
    this.#vertexHook = null;
    this.#preciseHook = null;
    this.#hooks = 0;
  }
  /** dispose(), for `using`. */
  [DISPOSE]() {
    this.dispose();
  }

}

// ---- The module's interface -------------------------------------------------

// The functions below need the module: loaded by the first createGte() or load().

export function commandCycles(word) {
  checkWord(word, 'word', 'commandCycles');
  return module('commandCycles').psx_gte_command_cycles(word) >>> 0;
}

export function disassemble(word) {
  checkWord(word, 'word', 'disassemble');
  const length = module('disassemble').psx_gte_disassemble(word, scratch, SCRATCH_BYTES) >>> 0;
  if (length >= SCRATCH_BYTES) throw new Error(`disassemble: text of ${length} bytes does not fit`);
  return cString(scratch);
}

// Where psx_gte_command_info keeps its members, as the shim reports them, then its size.
const INFO_MEMBERS = ['mnemonic', 'opcode', 'cycles', 'fields', 'dataReads', 'dataWrites', 'ctrlReads', 'ctrlWrites',
  'mx', 'v', 'cv'];
let INFO = null;
function layOutInfo() {
  INFO = Object.fromEntries(INFO_MEMBERS.map((name, i) => [name, wasm.psx_gte_js_command_info_layout(i)]));
  if (wasm.psx_gte_js_command_info_layout(INFO_MEMBERS.length) > SCRATCH_BYTES) {
    throw new Error('psx-gte: psx_gte_command_info does not fit the scratch space');
  }
}

// A C string member of the command info, or null.
const stringAt = (memoryWords, offset) => {
  const address = memoryWords.getUint32(scratch + offset, true);
  return address === 0 ? null : cString(address);
};

/** What a command word does (psx_gte_describe_command): a new plain object. */
export function describeCommand(word) {
  checkWord(word, 'word', 'describeCommand');
  module('describeCommand').psx_gte_describe_command(word, scratch);
  const m = memoryView();
  const u32 = (name) => m.getUint32(scratch + INFO[name], true);
  const fields = u32('fields');
  return {
    mnemonic: stringAt(m, INFO.mnemonic),
    opcode: u32('opcode'),
    cycles: u32('cycles'),
    fields: Object.keys(FIELDS).filter((name) => (fields & FIELDS[name].mask) !== 0),
    dataReads: u32('dataReads'),
    dataWrites: u32('dataWrites'),
    ctrlReads: u32('ctrlReads'),
    ctrlWrites: u32('ctrlWrites'),
    mx: stringAt(m, INFO.mx),
    v: stringAt(m, INFO.v),
    cv: stringAt(m, INFO.cv),
  };
}

/** The name of FLAG bit `bit` ("ERROR" for 31 ... "IR0_SAT" for 12); null for bits 0-11 and above 31. */
export function flagBitName(bit) {
  checkWord(bit, 'bit', 'flagBitName');
  const address = module('flagBitName').psx_gte_flag_bit_name(bit);
  return address === 0 ? null : cString(address);
}

export function unrDivide(n, d) {
  checkWord(n, 'n', 'unrDivide');
  checkWord(d, 'd', 'unrDivide');
  return module('unrDivide').psx_gte_unr_divide(n, d) >>> 0;
}

export function dataRegisterName(reg) {
  checkRegister(reg, 'dataRegisterName');
  return cString(module('dataRegisterName').psx_gte_data_register_name(reg));
}

export function controlRegisterName(reg) {
  checkRegister(reg, 'controlRegisterName');
  return cString(module('controlRegisterName').psx_gte_control_register_name(reg));
}
