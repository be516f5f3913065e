// Types of psx-gte/dist/psx_gte.wasm, for a bundler that treats the module as
// an asset (esbuild's --loader:.wasm=file, webpack's asset/resource): what the
// import or require gives is the path or URL of the copy it emits, for
// createGte's wasm option (new URL(wasm, import.meta.url)).
declare const wasm: string;
export = wasm;
