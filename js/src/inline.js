// psx-gte with the module inside: one file for bundles that want no asset.
// The module's bytes are this entry's default source; the wasm option still
// takes another. About a third larger than the .wasm it holds (base64).
import { entry, fetchWasm } from './core.js';
import base64 from '../dist/psx_gte.wasm.base64.js';

export * from './public.js';

const bytes = () => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

export const { createGte, load } = entry({ defaultWasm: bytes, open: fetchWasm });
