// SPDX-License-Identifier: MIT
// `import wasmUrl from 'dmfont/dmfont.wasm'` (and the font): a bundler's file loader copies the
// file into the output and gives its URL.
declare const url: string;
export default url;
