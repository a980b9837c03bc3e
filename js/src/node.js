// SPDX-License-Identifier: MIT
// dmfont for Node.js: the module is read from the package folder.
import { readFile } from 'node:fs/promises';

import { _ready, encode } from './core.js';

export { DmfontError, ENCODATION_NAMES, FONT_FAMILY, SIZE_NAMES, encode, fontFace, fontUrl, gs1, gs1Available } from './core.js';
export { isDark, isReady, loadFont, render, sizes, toSVG, toText } from './core.js';

// A file: URL or a path is read from the disk (Node's fetch reads no files); other URLs, data:
// included, are fetched.
function fromFile(source) {
  if (source instanceof URL) return source.protocol === 'file:' ? source : null;
  if (typeof source !== 'string') return null;
  if (source.startsWith('file:')) return new URL(source);
  return /^[a-z][a-z0-9+.-]+:/i.test(source) ? null : source; // a drive letter is a path
}

/** Instantiates the WebAssembly module, once (see index.js); a path or file: URL is read. */
export function ready(source) {
  const file = source === undefined ? new URL('./dmfont.wasm', import.meta.url) : fromFile(source);
  return _ready(file !== null ? () => readFile(file) : source);
}

/** encode() once the module is ready. */
export async function encodeAsync(message, options) {
  await ready();
  return encode(message, options);
}
