// A TypeScript consumer of psx-gte under require(): the same declarations,
// and the same mistakes caught.
import gteModule = require('psx-gte');

const { createGte, CTRL, DATA, version } = gteModule;

async function main(): Promise<void> {
  const gte: gteModule.Gte = await createGte();
  gte.writeData(DATA.LZCS, 0x00ffffff);
  const count: number = gte.readData(DATA.LZCR);
  // @ts-expect-error a control register to readData
  gte.readData(CTRL.FLAG);
  // @ts-expect-error a data register to readCtrl
  gte.readCtrl(DATA.SXY2);
  gte.dispose();
  void [count, version.length];
}
void main();
