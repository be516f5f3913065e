// npm run build: builds the WebAssembly module with CMake (the wasm preset,
// from the repository root), copies it to dist/psx_gte.wasm, checks what it
// imports and exports, and writes dist/constants.js, .cjs and .d.cts from what the
// module itself answers: register names, FLAG bits, opcodes, the command
// word's fields, its version; and dist/psx_gte.wasm.base64.js, the bytes for
// the inlined entry. With CI set, warnings are errors (the preset reads it).
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const packageDir = fileURLToPath(new URL('..', import.meta.url));
const repo = join(packageDir, '..');
const dist = join(packageDir, 'dist');
const built = join(repo, 'build', 'wasm', 'js', 'psx_gte.wasm');
const APT_HINT = 'apt-get install clang lld wasi-libc libc++-14-dev-wasm32';
const EXPECTED_IMPORTS = ['env.precise_vertex', 'env.vertex'];

function fail(message) {
  console.error(`psx-gte build: ${message}`);
  process.exit(1);
}

// Runs cmake from the repository root. Its output is kept for the error
// message, and shown as it comes when `live`, else once cmake is done.
function cmake(args, live) {
  const line = `cmake ${args.join(' ')}`;
  return new Promise((resolve, reject) => {
    const child = spawn('cmake', args, { cwd: repo, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    const keep = (stream) => (chunk) => {
      output += chunk;
      if (live) stream.write(chunk);
    };
    child.stdout.on('data', keep(process.stdout));
    child.stderr.on('data', keep(process.stderr));
    child.on('error', (e) => reject(new Error(e.code === 'ENOENT' ? 'cmake not found; apt-get install cmake ninja-build' : e.message)));
    child.on('close', (status) => {
      // The build's own message for a missing tool, alone (CMake indents it over lines).
      const own = /psx-gte: (.*(?:\n {2}\S.*)*)/.exec(output);
      if (status !== 0 && own) return reject(new Error(own[1].replace(/\s+/g, ' ')));
      if (!live) process.stdout.write(output);
      if (status === 0) return resolve();
      const hint = /file not found|wasm-ld/.test(output) ? ` (${APT_HINT})` : '';
      reject(new Error(`${line} exited with status ${status}${hint}`));
    });
  });
}

// The module's answers, asked of a fresh instance whose hook imports are never called.
function askModule(bytes) {
  const never = () => { throw new Error('a hook was called while the constants were read'); };
  const { exports: wasm } = new WebAssembly.Instance(new WebAssembly.Module(bytes), {
    env: { vertex: never, precise_vertex: never },
  });
  const memory = () => new Uint8Array(wasm.memory.buffer);
  const cString = (address) => {
    if (address === 0) return null;
    const bytesAt = memory();
    let end = address;
    while (bytesAt[end] !== 0) end += 1;
    return new TextDecoder().decode(bytesAt.subarray(address, end));
  };
  const registers = (nameOf) => Object.fromEntries(Array.from({ length: 32 }, (_, r) => [cString(nameOf(r)), r]));

  const flag = {};
  for (let bit = 31; bit >= 0; --bit) {
    const name = cString(wasm.psx_gte_flag_bit_name(bit));
    if (name !== null) flag[name] = 2 ** bit;
  }
  flag.ERROR_MASK = wasm.psx_gte_js_flag_error_mask() >>> 0;
  flag.WRITE_MASK = wasm.psx_gte_js_flag_write_mask() >>> 0;

  // The mnemonic psx_gte_describe_command gives each opcode, read from its info
  // written into a page added past the module's memory.
  const info = wasm.memory.grow(1) * 65536;
  const op = {};
  const opcodes = wasm.psx_gte_js_opcode_mask() + 1;
  for (let opcode = 0; opcode < opcodes; ++opcode) {
    if (wasm.psx_gte_describe_command(opcode, info) !== 0) {
      op[cString(new DataView(wasm.memory.buffer).getUint32(info + wasm.psx_gte_js_command_info_layout(0), true))] = opcode;
    }
  }

  const fields = {};
  for (let i = 0; wasm.psx_gte_js_field_name(i) !== 0; ++i) {
    fields[cString(wasm.psx_gte_js_field_name(i))] = { shift: wasm.psx_gte_js_field_shift(i), mask: wasm.psx_gte_js_field_mask(i) >>> 0 };
  }

  const constants = {
    data: registers(wasm.psx_gte_data_register_name),
    ctrl: registers(wasm.psx_gte_control_register_name),
    flag,
    op,
    fields,
    opcodeMask: opcodes - 1,
    version: cString(wasm.psx_gte_version()),
  };
  if (Object.keys(constants.data).length !== 32 || Object.keys(constants.ctrl).length !== 32) {
    throw new Error('the module names fewer than 32 distinct registers of a kind');
  }
  if (Object.keys(op).length === 0 || Object.keys(fields).length === 0 || flag.ERROR !== 0x80000000) {
    throw new Error('the module describes no command, no field or no FLAG bit 31');
  }
  // The package's version is the module's (psx/gte.h): package.json must say it again.
  const packaged = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8')).version;
  if (packaged !== constants.version) {
    throw new Error(`package.json says version ${packaged}, the module (psx/gte.h) ${constants.version}`);
  }
  return constants;
}

const hex = (v) => `0x${v.toString(16).padStart(8, '0')}`;
const hex2 = (v) => `0x${v.toString(16).padStart(2, '0')}`;

// A frozen object literal and its declared type, nested objects frozen too.
function literal(o, format, indent = '') {
  const inner = `${indent}  `;
  const entries = Object.entries(o).map(([k, v]) =>
    `${inner}${k}: ${typeof v === 'object' ? literal(v, format, inner) : format(k, v)},`);
  return `Object.freeze({\n${entries.join('\n')}\n${indent}})`;
}
function type(o, format, indent = '') {
  const inner = `${indent}  `;
  const entries = Object.entries(o).map(([k, v]) =>
    `${inner}${k}: ${typeof v === 'object' ? type(v, format, inner) : format(k, v)};`);
  return `Readonly<{\n${entries.join('\n')}\n${indent}}>`;
}

function writeConstants({ data, ctrl, flag, op, fields, opcodeMask, version }) {
  const decimal = (k, v) => String(v);
  // [doc, name, value, how a number is written, how its type is written (the literal by default)]
  const items = [
    ['Data register numbers by mnemonic.', 'DATA', data, decimal, (k, v) => `DataRegister<${v}>`],
    ['Control register numbers by mnemonic.', 'CTRL', ctrl, decimal, (k, v) => `ControlRegister<${v}>`],
    ['FLAG (control register 31) bits by name; ERROR_MASK: the bits that set ERROR; WRITE_MASK: the bits a write keeps.',
      'FLAG', flag, (k, v) => hex(v)],
    ['Opcodes (bits 0-5 of a command word) by mnemonic.', 'OP', op, (k, v) => hex2(v)],
    ['The opcode\'s bits in a command word.', 'OPCODE_MASK', opcodeMask, (k, v) => hex2(v)],
    ['The command word\'s fields besides the opcode, in the order a disassembly shows them.',
      'FIELDS', fields, (k, v) => (k === 'mask' ? hex(v) : String(v))],
  ];
  const value = (o, format) => (typeof o === 'object' ? literal(o, format) : format('', o));
  const declared = (o, format) => (typeof o === 'object' ? type(o, format) : format('', o));
  const note = '// Generated by scripts/build.mjs from the answers of dist/psx_gte.wasm: do not edit.\n';
  const versionDoc = '/** The module\'s version, "MAJOR.MINOR.PATCH". */\n';
  const body = (declare) => items.map(([doc, name, o, format, typeFormat]) => `/** ${doc} */\n${declare(name, o, format, typeFormat)}\n`).join('\n');
  const esm = body((name, o, format) => `export const ${name} = ${value(o, format)};`);
  writeFileSync(join(dist, 'constants.js'), `${note}\n${esm}\n${versionDoc}export const version = ${JSON.stringify(version)};\n`);
  const cjs = body((name, o, format) => `exports.${name} = ${value(o, format)};`);
  writeFileSync(join(dist, 'constants.cjs'), `${note}'use strict';\n\n${cjs}\n${versionDoc}exports.version = ${JSON.stringify(version)};\n`);
  const types = body((name, o, format, typeFormat) => `export declare const ${name}: ${declared(o, typeFormat ?? format)};`);
  writeFileSync(join(dist, 'constants.d.cts'), `${note}import type { ControlRegister, DataRegister } from '../src/index.cjs';\n\n${types}\n` +
    `${versionDoc}export declare const version: string;\n`);
}

// The module's bytes as a string of base64, for the entry that inlines them.
function writeInlined(bytes) {
  writeFileSync(join(dist, 'psx_gte.wasm.base64.js'), '// Generated by scripts/build.mjs: dist/psx_gte.wasm in base64. Do not edit.\n' +
    `export default ${JSON.stringify(Buffer.from(bytes).toString('base64'))};\n`);
}

async function main() {
  await cmake(['--preset', 'wasm'], false);
  await cmake(['--build', '--preset', 'wasm'], true);
  const bytes = readFileSync(built);
  const module = new WebAssembly.Module(bytes);
  const imports = WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`).sort();
  if (imports.join() !== EXPECTED_IMPORTS.join()) {
    fail(`${built} imports ${imports.join(', ') || 'nothing'}; expected ${EXPECTED_IMPORTS.join(', ')}`);
  }
  const strays = WebAssembly.Module.exports(module).map((e) => e.name)
    .filter((name) => !/^psx_gte_\w+$|^memory$|^__heap_base$/.test(name));
  if (strays.length > 0) fail(`${built} exports ${strays.join(', ')}: only psx_gte_* symbols are meant to be visible`);
  const constants = askModule(bytes);

  rmSync(dist, { recursive: true, force: true });
  mkdirSync(dist, { recursive: true });
  copyFileSync(built, join(dist, 'psx_gte.wasm'));
  writeConstants(constants);
  writeInlined(bytes);
  console.log(`psx-gte build: dist/psx_gte.wasm (${bytes.length} bytes), dist/constants.js and .cjs, dist/psx_gte.wasm.base64.js`);
}

main().catch((e) => fail(e.message));
