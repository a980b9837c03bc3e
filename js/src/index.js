// SPDX-License-Identifier: MIT
// dmfont for browsers and bundlers: the module is fetched from next to this file.
import { _ready, encode } from './core.js';

export { DmfontError, ENCODATION_NAMES, FONT_FAMILY, SIZE_NAMES, encode, fontFace, fontUrl, gs1, gs1Available } from './core.js';
export { isDark, isReady, loadFont, render, sizes, toSVG, toText } from './core.js';

/**
 * Instantiates the WebAssembly module, once. `source` overrides where it comes from: a URL,
 * a fetch Response, the bytes, or a compiled WebAssembly.Module.
 */
export function ready(source) {
  return _ready(source ?? (() => fetch(new URL('./dmfont.wasm', import.meta.url))));
}

/** encode() once the module is ready. */
export async function encodeAsync(message, options) {
  await ready();
  return encode(message, options);
}
