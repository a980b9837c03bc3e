// SPDX-License-Identifier: MIT
// dmfont for Node.js: the module is read from the package folder.
import { readFile } from 'node:fs/promises';

import { _ready, encode } from './core.js';

export { DmfontError, FONT_FAMILY, SIZE_NAMES, encode, fontFace, fontUrl, gs1, gs1Available } from './core.js';
export { isDark, isReady, loadFont, render, toSVG, toText } from './core.js';

/** Instantiates the WebAssembly module, once (see index.js). */
export function ready(source) {
  return _ready(source ?? (() => readFile(new URL('./dmfont.wasm', import.meta.url))));
}

/** encode() once the module is ready. */
export async function encodeAsync(message, options) {
  await ready();
  return encode(message, options);
}
