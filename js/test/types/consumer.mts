// A TypeScript consumer of psx-gte under import: it compiles with tsc --strict
// only if the declarations give these types, and each @ts-expect-error line
// must be an error, so the types cannot have decayed to any.
import {
  controlRegisterName, createGte, CTRL, DATA, dataRegisterName, describeCommand, FIELDS, FLAG, flagBitName, load,
  type CommandInfo, type ControlRegister, type DataRegister, type Gte, type Mnemonic, OP, type PreciseVertex, version,
} from 'psx-gte';
import { createGte as createInlined } from 'psx-gte/inline';
import wasm from 'psx-gte/dist/psx_gte.wasm';
const gte: Gte = await createGte();
gte.writeData(DATA.VXY0, 0x00320064);
const sxy2: number = gte.readData(DATA.SXY2);
const state: Uint32Array = gte.saveState();
gte.loadState([...state]);
const saved: Uint32Array = gte.toWords();
const restored: Gte = (await createGte()).fromWords(saved);
gte.setPreciseVertexHook((v: PreciseVertex) => { const x: number = v.screenX + v.quotient; void x; });
gte.setVertexHook(null);
gte.setPreciseVertexHook(undefined);
const flag: 31 = CTRL.FLAG;
const bit: number = FLAG.DIV_OVERFLOW;
const text: string = version;
// @ts-expect-error no such register
void DATA.NOPE;
// @ts-expect-error register numbers are numbers
gte.readData('SXY2');
// @ts-expect-error the hook gets one vertex object
gte.setVertexHook((x: number, y: number) => x + y);
// @ts-expect-error an array-like object is not an array
gte.loadState({ length: 64 });
const info: CommandInfo = describeCommand(OP.RTPS | FIELDS.sf.mask);
const mnemonic: Mnemonic | null = info.mnemonic;
const reads: boolean = info.fields.includes('sf') && (info.dataReads & (1 << DATA.VXY0)) !== 0;
const operand: string | null = info.mx;
const name: string | null = flagBitName(31);
const rtpt: 0x30 = OP.RTPT;
// @ts-expect-error no such command
void OP.NOPE;
// @ts-expect-error fields are named by the FIELDS keys
info.fields.includes('op');
// @ts-expect-error the mnemonic may be null
info.mnemonic.length;

// Register numbers: DATA's and CTRL's are of distinct types; plain numbers go to either.
const sxy2Number: DataRegister<14> = DATA.SXY2;
const flagNumber: ControlRegister = CTRL.FLAG;
for (let r = 0; r < 32; ++r) void [gte.readData(r), gte.readCtrl(r), dataRegisterName(r), controlRegisterName(r)];
// @ts-expect-error a control register to readData (it would read LZCR)
gte.readData(CTRL.FLAG);
// @ts-expect-error a control register to writeData
gte.writeData(CTRL.H, 1000);
// @ts-expect-error a data register to readCtrl
gte.readCtrl(DATA.IR1);
// @ts-expect-error a data register to writeCtrl
gte.writeCtrl(DATA.VZ0, 0);
// @ts-expect-error a control register's name asked of the data registers
dataRegisterName(CTRL.OFX);
// @ts-expect-error a DataRegister is not a ControlRegister
const wrongKind: ControlRegister = DATA.MAC0;

// Loading: the sources the wasm option takes without the DOM's or Node's types, and no other.
await load({ wasm: 'https://example.org/psx_gte.wasm' });
await createGte({ wasm: new Uint8Array(8) });
await createGte({ wasm: new ArrayBuffer(8) });
// @ts-expect-error a number is no source (the DOM's WebAssembly.Module is an empty interface: checked with and without it)
await createGte({ wasm: 5 });
// @ts-expect-error no such option
await createGte({ wsam: 'psx_gte.wasm' });
// The module as a bundler's asset: the path of its copy.
const inlined: Gte = await createInlined({ wasm });
// @ts-expect-error options are an object
await createGte('psx_gte.wasm');

// Disposal: dispose() and Symbol.dispose, which `using` calls.
{
  using scoped = await createGte();
  scoped.command(OP.RTPS);
}
gte[Symbol.dispose]();
void [inlined, sxy2, flag, bit, text, mnemonic, reads, operand, name, rtpt, sxy2Number, flagNumber, wrongKind];
