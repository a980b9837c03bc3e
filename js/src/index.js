// SPDX-License-Identifier: MIT
// dmfont for browsers and bundlers: the module and the font are fetched next to this file.
import { _fontFace, _loadFont, _ready, _render, encode } from './core.js';

export {
  DmfontError,
  FONT_FAMILY,
  SIZE_NAMES,
  encode,
  gs1,
  gs1Available,
  isDark,
  isReady,
  toSVG,
  toText,
} from './core.js';

/** The URL of the bundled WOFF2 font. */
export const fontUrl = new URL('./dmfont.woff2', import.meta.url).href;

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

/** CSS text of an @font-face rule for the bundled font (or for the font at `url`). */
export function fontFace(url = fontUrl) {
  return _fontFace(url);
}

/** Renders a symbol or a message into `element` in the font, print-safe (see the README). */
export function render(element, what, options) {
  return _render(options?.fontUrl ?? fontUrl, element, what, options);
}

/** Resolves once the font is loaded in `document`, so that the symbol prints right away. */
export function loadFont(document = globalThis.document, url = fontUrl) {
  return _loadFont(url, document);
}
