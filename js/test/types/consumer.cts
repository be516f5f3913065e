// A TypeScript consumer of psx-gte under require(): the same declarations,
// and the same mistakes caught.
import gteModule = require('psx-gte');
import inline = require('psx-gte/inline');
import wasm = require('psx-gte/dist/psx_gte.wasm');

const { createGte, CTRL, DATA, version } = gteModule;

async function main(): Promise<void> {
  const gte: gteModule.Gte = await createGte();
  const inlined: inline.Gte = await inline.createGte({ wasm });
  gte.writeData(DATA.LZCS, 0x00ffffff);
  const count: number = gte.readData(DATA.LZCR);
  // @ts-expect-error a control register to readData
  gte.readData(CTRL.FLAG);
  // @ts-expect-error a data register to readCtrl
  gte.readCtrl(DATA.SXY2);
  gte.dispose();
  void [inlined, count, version.length];
}
void main();
