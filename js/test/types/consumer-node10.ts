// A TypeScript consumer under the old resolution (moduleResolution node10),
// which reads no `exports`: the entries' types come from `types` and
// `typesVersions`.
import { createGte, DATA } from 'psx-gte';
import { createGte as createInlined } from 'psx-gte/inline';
import wasm from 'psx-gte/dist/psx_gte.wasm';

async function main(): Promise<void> {
  const gte = await createGte({ wasm });
  const inlined = await createInlined();
  const count: number = gte.readData(DATA.LZCR) + inlined.readData(DATA.LZCR);
  // @ts-expect-error register numbers are numbers
  gte.readData('LZCR');
  void count;
}
void main();
