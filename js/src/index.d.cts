// Types of psx-gte: the PSX geometry coprocessor (GTE) model compiled to
// WebAssembly. Written as CommonJS declarations so that both entries can use
// them: index.d.ts re-exports them for import.

import type { FIELDS, OP } from '../dist/constants.cjs';

export { CTRL, DATA, FIELDS, FLAG, OP, OPCODE_MASK, version } from '../dist/constants.cjs';

declare global {
  // Where the host's own declarations do not have it yet (lib esnext.disposable, @types/node).
  interface SymbolConstructor {
    readonly dispose: unique symbol;
  }
}

declare const dataRegister: unique symbol;
declare const controlRegister: unique symbol;

/** A data register's number as DATA gives it (DATA.SXY2 is DataRegister<14>). */
export type DataRegister<N extends number = number> = N & { readonly [dataRegister]: true };
/** A control register's number as CTRL gives it (CTRL.FLAG is ControlRegister<31>). */
export type ControlRegister<N extends number = number> = N & { readonly [controlRegister]: true };
/** What readData and writeData take: a DATA number or a plain number, never a CTRL one. */
export type DataRegisterNumber = DataRegister | (number & { readonly [controlRegister]?: never });
/** What readCtrl and writeCtrl take: a CTRL number or a plain number, never a DATA one. */
export type ControlRegisterNumber = ControlRegister | (number & { readonly [dataRegister]?: never });

/** A recognised command's mnemonic: "RTPS" ... "NCCT". */
export type Mnemonic = keyof typeof OP;
/** A field of the command word besides the opcode: "sf", "lm", "mx", "v", "cv". */
export type FieldName = keyof typeof FIELDS;

/**
 * What one command word does, as psx_gte_describe_command tells it. The masks
 * have bit r for register r; a register outside the read masks never changes
 * a result of the command, one outside the write masks never changes.
 */
export interface CommandInfo {
  /** The command's mnemonic; null for an unrecognised opcode (which only clears FLAG). */
  mnemonic: Mnemonic | null;
  /** Bits 0-5 of the word. */
  opcode: number;
  /** CPU cycles, as commandCycles: 0 for an unrecognised opcode. */
  cycles: number;
  /** The fields the command reads, in the order of FIELDS. */
  fields: FieldName[];
  /** Data registers it reads. */
  dataReads: number;
  /** Data registers it may write. */
  dataWrites: number;
  /** Control registers it reads (never FLAG: it is cleared first). */
  ctrlReads: number;
  /** Control registers it may write: FLAG, for every word. */
  ctrlWrites: number;
  /** MVMVA's matrix, vector and translation by name ("RT", "V0", "TR"); null for other words. */
  mx: string | null;
  v: string | null;
  cv: string | null;
}

/** What the vertex hook gets for each vertex RTPS and RTPT project. */
export interface Vertex {
  /** The vertex as read (VX, VY, VZ), signed 16-bit. */
  vx: number;
  vy: number;
  vz: number;
  /** The screen point just stored, each in -0x400..0x3FF. */
  sx2: number;
  sy2: number;
}

/** What the precise vertex hook gets: the vertex with more precision than SX2/SY2 keep. */
export interface PreciseVertex {
  /** 0-2: the vertex's number within the command (RTPS: 0). */
  vertex: number;
  /** The vertex as read, signed 16-bit. */
  vx: number;
  vy: number;
  vz: number;
  /** IR1 * quotient + OFX: 16 fraction bits, before the shift and clamp. */
  screenX: number;
  /** IR2 * quotient + OFY, likewise. */
  screenY: number;
  /** The depth before its clamp into SZ3. */
  z: number;
  /** H / SZ3 from the divider, 16 fraction bits, 0..0x1FFFF. */
  quotient: number;
  /** The stored screen point: screenX >> 16 clamped to -0x400..0x3FF. */
  sx2: number;
  sy2: number;
  /** The stored depth, 0..0xFFFF. */
  sz3: number;
}

/** 64 words for fromWords and loadState: an array or a typed array of numbers. */
export type StateWords = readonly number[] | Int8Array | Uint8Array | Uint8ClampedArray | Int16Array
  | Uint16Array | Int32Array | Uint32Array | Float32Array | Float64Array;

export type VertexHook = (vertex: Vertex) => void;
export type PreciseVertexHook = (vertex: PreciseVertex) => void;

/**
 * One coprocessor: 32 data and 32 control registers. Register numbers are
 * integers 0..31; values are integers in -2^31 .. 2^32-1 and read back as
 * unsigned 32-bit numbers. Anything else throws a TypeError or RangeError
 * naming the argument; a disposed object throws on every use.
 */
export interface Gte {
  /** A data register as the CPU reads it (MFC2, SWC2): the hardware's 16-bit views. */
  readData(reg: DataRegisterNumber): number;
  /** A data register write (MTC2, LWC2), with SXYP, IRGB and LZCS side effects. */
  writeData(reg: DataRegisterNumber, value: number): void;
  /** A control register as the CPU reads it (CFC2). */
  readCtrl(reg: ControlRegisterNumber): number;
  /** A control register write (CTC2); FLAG keeps bits 12-30 and recomputes bit 31. */
  writeCtrl(reg: ControlRegisterNumber, value: number): void;
  /** Runs one COP2 command word; FLAG holds that command's bits afterwards. */
  command(word: number): void;
  /** Clears all 64 registers to 0; hooks stay set. */
  reset(): void;
  /**
   * A save state: the 64 stored words, data registers 0-31 then control registers 0-31,
   * which fromWords restores exactly. Not in it: the hooks and the time a command keeps
   * the coprocessor busy, which are the host's.
   */
  toWords(): Uint32Array;
  /**
   * Stores 64 words as toWords returns them, verbatim (no register's write side effect):
   * every later read and command is the saved object's. The hooks stay; returns this object.
   */
  fromWords(words: StateWords): this;
  /** toWords(), by its name before 2.1. */
  saveState(): Uint32Array;
  /** fromWords(words), by its name before 2.1, returning nothing. */
  loadState(words: StateWords): void;
  /** Called for each vertex of this object's RTPS and RTPT; null or undefined clears it. */
  setVertexHook(fn: VertexHook | null | undefined): void;
  /** Called after the vertex hook with the full-width sums; null or undefined clears it. */
  setPreciseVertexHook(fn: PreciseVertexHook | null | undefined): void;
  /** Frees the object's record; later calls throw. Calling it again does nothing. */
  dispose(): void;
  /** dispose(), so that `using gte = await createGte()` frees it at the end of the block. */
  [Symbol.dispose](): void;
}

// Types of the host's, where it declares them (the DOM's or Node's); never otherwise.
type HostURL = typeof globalThis extends { URL: { prototype: infer U } } ? U : never;
type HostResponse = typeof globalThis extends { Response: { prototype: infer R } } ? R : never;
// The DOM declares WebAssembly.Module as an empty interface, which a number would
// match: a module is at least an object.
type HostModule = typeof globalThis extends { WebAssembly: { Module: { prototype: infer M } } } ? M & object : never;

/**
 * Where the WebAssembly module comes from: a URL (a string is resolved as
 * fetch resolves it; under Node, file: URLs and absolute paths are read from
 * the file system), a Response or a promise of one, the bytes, or a compiled
 * WebAssembly.Module. The entry's own file (dist/psx_gte.wasm) by default.
 */
export type WasmSource = HostURL | string | HostResponse | PromiseLike<HostResponse> | ArrayBuffer | ArrayBufferView | HostModule;

/** What createGte() and load() take; any other key throws a TypeError. */
export interface LoadOptions {
  /** Read by the first createGte() or load() only: the module is loaded once and shared. */
  wasm?: WasmSource;
}

/** A new coprocessor, every register 0. The first call (or load()) loads the module. */
export function createGte(options?: LoadOptions): Promise<Gte>;

/** Loads the module, once, without creating a coprocessor: the functions below need it loaded. */
export function load(options?: LoadOptions): Promise<void>;

/** CPU cycles (33.8688 MHz) the coprocessor is busy with a command word; 0 if unrecognised. */
export function commandCycles(word: number): number;

/** A readable command word, e.g. "MVMVA sf=1 lm=0 mx=RT v=V0 cv=TR". */
export function disassemble(word: number): string;

/** What a command word does: its mnemonic, cycles, fields and the registers it reads and writes. */
export function describeCommand(word: number): CommandInfo;

/** The name of FLAG bit `bit` ("ERROR" for 31 ... "IR0_SAT" for 12), as FLAG's keys; null for bits 0-11 and above 31. */
export function flagBitName(bit: number): string | null;

/** The hardware's reciprocal division: about n * 0x10000 / d, saturated at 0x1FFFF. */
export function unrDivide(n: number, d: number): number;

/** The mnemonic of data register 0..31 ("VXY0" ... "LZCR"). */
export function dataRegisterName(reg: DataRegisterNumber): string;

/** The mnemonic of control register 0..31 ("RT11RT12" ... "FLAG"). */
export function controlRegisterName(reg: ControlRegisterNumber): string;

