// SPDX-License-Identifier: MIT
// The dmfont WebAssembly module behind a JavaScript API. This file knows no platform: the entry
// points (index.js for browsers and bundlers, node.js for Node) say where the module comes from.
import { STYLESHEET } from './stylesheet.js';

/** The font family of the bundled WOFF2. */
export const FONT_FAMILY = 'dmfont Data Matrix';

// DMWasmBuffer (wasm/io_buffer.cpp): a message, or the GS1 converter's error text, input and
// outputs one behind the other.
const BUFFER_BYTES = 16384;
const GS1_ERROR_BYTES = 1024;
const GS1_INPUT_BYTES = 8192;
// The library's constants (dmfont_encoder.h).
const DM_FLAG_TILDE = 1;
const DM_FLAG_UTF8 = 2;
const DM_FLAG_GS1 = 4;
const OPTIONS_WORDS = 16; // DMEncoderOptions: structSize, encodation, size, shape, flags, gs1Options, 10 reserved
const SIZE_INFO_BYTES = 28; // DMEncoderSizeInfo: five int32 and the name's 8 characters
const SHAPES = new Map([['square', 0], ['rectangle', 1], ['any', 2]]);
// Result codes and the package's error codes for them.
const ERROR_CODES = new Map([[-1, 'NO_FIT'], [-2, 'TOO_LONG'], [-4, 'BAD_OPTION'], [-5, 'BAD_UTF8'], [-6, 'GS1']]);

/** The error every function of the package throws; `code` tells the cases apart. */
export class DmfontError extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'DmfontError';
    this.code = code;
  }
}

/** The library's size names ('10x10', ..., '16x48', the DMRE sizes) in the order of its size numbers 1 and up; ready() fills it. */
export const SIZE_NAMES = [];
/** The library's encodation names, in the order of its encodation numbers 0 and up; filled by ready(). */
export const ENCODATION_NAMES = [];

let instance = null;
let loading = null;

const REQUIRED_EXPORTS = [
  'memory', 'DMWasmBuffer', 'DMWasmState', 'DMWasmOptions', 'DMEncoderStateSize', 'DMEncoderInit',
  'DMEncoderEncode', 'DMEncoderWidth', 'DMEncoderHeight', 'DMEncoderFontRows', 'DMEncoderFontCols',
  'DMEncoderGetGrid', 'DMEncoderErrorMessage', 'DMEncoderErrorName', 'DMEncoderSizeCount',
  'DMEncoderGetSizeInfo', 'DMEncoderEncodationName', 'DMEncoderFindEncodation',
];

function wrapExports(wasm) {
  const e = wasm.exports;
  for (const name of REQUIRED_EXPORTS) {
    if (!(name in e)) throw new DmfontError('BAD_MODULE', `dmfont.wasm lacks the export ${name}`);
  }
  const m = {
    e,
    buffer: e.DMWasmBuffer.value,
    state: e.DMWasmState.value,
    options: e.DMWasmOptions.value,
    bytes: () => new Uint8Array(e.memory.buffer),
    gs1: typeof e.DMGS1ToMessage === 'function',
    sizes: [],
    sizeNumbers: new Map([['auto', 0]]),
    encodationNumbers: new Map(),
    encodationNames: [],
  };
  const status = e.DMEncoderInit(m.state, e.DMEncoderStateSize());
  if (status !== 0) throw new DmfontError('BAD_MODULE', `the encoder state did not initialise (${status})`);
  // The sizes and the encodations, as the library names them.
  const count = e.DMEncoderSizeCount();
  for (let number = 1; number <= count; ++number) {
    if (e.DMEncoderGetSizeInfo(number, m.buffer) !== 0) break;
    const words = new Int32Array(e.memory.buffer, m.buffer, 5);
    const name = readCString(m.bytes(), m.buffer + 20, SIZE_INFO_BYTES - 20);
    const shape = ['square', 'rectangle', 'dmre'][words[4]];
    m.sizes.push(Object.freeze({ number, name, rows: words[1], cols: words[2], dataCodewords: words[3], shape }));
    m.sizeNumbers.set(name.toLowerCase(), number);
  }
  for (let number = 0; ; ++number) {
    const at = e.DMEncoderEncodationName(number);
    if (!at) break;
    m.encodationNames.push(readCString(m.bytes(), at, 32));
    m.encodationNumbers.set(m.encodationNames[number], number);
  }
  writeCString(m.bytes(), m.buffer, 32, 'smallest', 'name');
  const smallest = e.DMEncoderFindEncodation(m.buffer);
  if (smallest >= 0) m.encodationNumbers.set('smallest', smallest);
  return m;
}

// An options argument: left out, or an object.
function optionsObject(value, what) {
  if (value === undefined) return {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new DmfontError(
      'BAD_OPTION',
      `the options of ${what} must be an object, not ${value === null ? 'null' : Array.isArray(value) ? 'an array' : typeof value}`,
    );
  }
  return value;
}

async function instantiate(source) {
  let value = typeof source === 'function' ? await source() : await source;
  if (value instanceof WebAssembly.Instance) return value;
  if (value instanceof WebAssembly.Module) return WebAssembly.instantiate(value, {});
  if (typeof Response !== 'undefined' && value instanceof Response) {
    if (!value.ok) {
      throw new DmfontError('BAD_MODULE', `dmfont.wasm could not be fetched: HTTP ${value.status}`);
    }
    if (WebAssembly.instantiateStreaming && /wasm/.test(value.headers.get('Content-Type') || '')) {
      return (await WebAssembly.instantiateStreaming(value, {})).instance;
    }
    value = await value.arrayBuffer();
  }
  if (typeof value === 'string' || value instanceof URL) {
    return instantiate(fetch(value));
  }
  return (await WebAssembly.instantiate(value, {})).instance;
}

// Instantiates the module once; later calls share the same promise. `source` is the entry
// point's default (a function) or what the caller passed: a URL, a fetch Response, the bytes,
// a WebAssembly.Module or WebAssembly.Instance.
export function _ready(source) {
  if (instance) return Promise.resolve();
  if (!loading) {
    // A module without the exports fails like one that does not load: a later call may retry.
    loading = instantiate(source).then(wrapExports).then(
      (wrapped) => {
        instance = wrapped;
        SIZE_NAMES.push(...wrapped.sizes.map((size) => size.name));
        ENCODATION_NAMES.push(...wrapped.encodationNames);
        Object.freeze(SIZE_NAMES);
        Object.freeze(ENCODATION_NAMES);
      },
      (error) => {
        loading = null;
        if (error instanceof DmfontError) throw error;
        // A failed fetch or read (TypeError, ENOENT), bytes that are no module (CompileError,
        // LinkError), a source of the wrong type.
        const reason = new DmfontError('BAD_MODULE', `dmfont.wasm could not be loaded: ${error?.message ?? error}`);
        reason.cause = error;
        throw reason;
      },
    );
  }
  return loading;
}

/** Whether the module has the GS1 converter compiled in (after ready()). */
export function gs1Available() {
  return module().gs1;
}

/** Whether the module is instantiated, so that the synchronous functions may be called. */
export function isReady() {
  return instance !== null;
}

/** The library's symbol sizes: `{ number, name, rows, cols, dataCodewords, shape }` each. */
export function sizes() {
  return module().sizes.slice();
}

function module() {
  if (!instance) {
    throw new DmfontError('NOT_READY', 'dmfont is not instantiated yet: await ready() first');
  }
  return instance;
}

// A name (any case) or a number of `names`, a Map of the library's names to numbers.
function lookUp(what, value, names, count, fallback) {
  if (value === undefined || value === null) return fallback;
  if (typeof value === 'string') {
    const key = value.toLowerCase().replace(/\s+/g, '');
    if (names.has(key)) return names.get(key);
  } else if (Number.isInteger(value) && value >= 0 && value < count) {
    return value;
  }
  const list = [...names.keys()].map((name) => `'${name}'`);
  throw new DmfontError(
    'BAD_OPTION',
    `${what} ${JSON.stringify(value)} is none of ${list.slice(0, 8).join(', ')}${list.length > 8 ? ', ...' : ''} ` +
      `or 0 to ${count - 1}`,
  );
}

function flag(name, value) {
  if (value === undefined || value === null || value === false) return false;
  if (value === true) return true;
  throw new DmfontError('BAD_OPTION', `${name} ${JSON.stringify(value)} is neither true nor false`);
}

function tildeFlag(value) {
  if (value === 0) return false;
  if (value === -1) return true; // the classic library's "on"
  return flag('tilde', value);
}

// The GS1 option: true, or the converter's options.
function gs1Options(value) {
  if (value === undefined || value === null || value === false) return -1;
  if (value === true) return 0;
  const options = optionsObject(value, 'gs1');
  return (options.allowUnknown ? 1 : 0) | (options.addCheckDigit ? 2 : 0);
}

function latin1Bytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    const code = text.charCodeAt(i);
    if (code > 0xff) {
      const point = text.codePointAt(i);
      throw new DmfontError(
        'NOT_LATIN1',
        `character U+${point.toString(16).toUpperCase().padStart(4, '0')} at index ${i} is ` +
          `above U+00FF: pass utf8: true to encode the text as UTF-8 (ECI 26)`,
      );
    }
    bytes[i] = code;
  }
  return bytes;
}

const utf8Encoder = new TextEncoder();

function messageBytes(message, utf8) {
  if (typeof message === 'string') return utf8 ? utf8Encoder.encode(message) : latin1Bytes(message);
  if (message instanceof Uint8Array) return message;
  if (message instanceof ArrayBuffer) return new Uint8Array(message);
  throw new DmfontError('BAD_MESSAGE', 'the message is neither a string nor a Uint8Array');
}

/**
 * Encodes a message as a Data Matrix symbol: `{ width, height, rows }`, the size in modules
 * and the font lines, top line first. Throws a DmfontError.
 */
export function encode(message, options) {
  const m = module();
  options = optionsObject(options, 'encode()');
  const e = m.e;
  const utf8 = flag('utf8', options.utf8);
  const gs1 = gs1Options(options.gs1);
  const flags = (tildeFlag(options.tilde) ? DM_FLAG_TILDE : 0) | (utf8 ? DM_FLAG_UTF8 : 0) | (gs1 >= 0 ? DM_FLAG_GS1 : 0);
  const words = new Int32Array(e.memory.buffer, m.options, OPTIONS_WORDS);
  words.fill(0);
  words[0] = OPTIONS_WORDS * 4;
  words[1] = lookUp('encodation', options.encodation, m.encodationNumbers, m.encodationNames.length, 0);
  words[2] = lookUp('size', options.size, m.sizeNumbers, m.sizes.length + 1, 0);
  words[3] = lookUp('shape', options.shape, SHAPES, SHAPES.size, 0);
  words[4] = flags;
  words[5] = Math.max(gs1, 0);
  const data = gs1 >= 0 && typeof message === 'string' ? utf8Encoder.encode(message) : messageBytes(message, utf8);
  if (data.length > BUFFER_BYTES) {
    throw new DmfontError('TOO_LONG', `the message is ${data.length} bytes; at most 1999 bytes fit`);
  }
  m.bytes().set(data, m.buffer);
  const status = e.DMEncoderEncode(m.state, m.buffer, data.length, m.options);
  if (status !== 0) throw encodeError(m, status, data.length, utf8);
  const width = e.DMEncoderWidth(m.state);
  const rows = e.DMEncoderFontRows(m.state);
  const count = e.DMEncoderGetGrid(m.state, m.buffer, BUFFER_BYTES);
  const grid = m.bytes().subarray(m.buffer, m.buffer + count);
  const lines = new Array(rows);
  for (let row = 0; row < rows; ++row) {
    lines[row] = String.fromCharCode.apply(null, grid.subarray(row * width, (row + 1) * width));
  }
  return { width, height: e.DMEncoderHeight(m.state), rows: lines };
}

function encodeError(m, status, length, utf8) {
  const code = ERROR_CODES.get(status) ?? 'INTERNAL';
  const name = readCString(m.bytes(), m.e.DMEncoderErrorName(status), 64);
  const detail = readCString(m.bytes(), m.e.DMEncoderErrorMessage(m.state), GS1_ERROR_BYTES);
  if (code === 'NO_FIT') {
    return new DmfontError(
      'NO_FIT',
      `the data fit no Data Matrix symbol of the allowed sizes (${length} message bytes; the largest symbol, ` +
        `144x144, holds 1558 data codewords)`,
    );
  }
  if (code === 'TOO_LONG') {
    return new DmfontError('TOO_LONG', `the message is ${length} bytes${utf8 ? ' of UTF-8' : ''}; at most 1999 bytes fit`);
  }
  return new DmfontError(code, detail || name);
}

/** The font lines of a symbol as one string, lines separated by line feeds. */
export function toText(symbol) {
  return symbol.rows.join('\n');
}

/** Whether the module at (row, col) of an encoded symbol is dark. */
export function isDark(symbol, row, col) {
  if (row < 0 || col < 0 || row >= symbol.height || col >= symbol.width) return false;
  const value = symbol.rows[row >> 2].charCodeAt(col) - 65;
  return ((value >> (3 - (row & 3))) & 1) === 1;
}

// A symbol as encode() returns it.
function checkSymbol(symbol, what) {
  const ok =
    symbol !== null &&
    typeof symbol === 'object' &&
    Number.isInteger(symbol.width) &&
    Number.isInteger(symbol.height) &&
    Array.isArray(symbol.rows) &&
    symbol.rows.length === Math.ceil(symbol.height / 4) &&
    symbol.rows.every((row) => typeof row === 'string' && row.length === symbol.width);
  if (!ok) {
    throw new DmfontError(
      'BAD_MESSAGE',
      `${what} takes a message (a string or a Uint8Array) or a symbol from encode(), not ${describe(symbol)}`,
    );
  }
  return symbol;
}

function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  if (typeof value === 'object') return 'an object without width, height and rows';
  return `${typeof value} ${String(value).slice(0, 20)}`;
}

function checkedInteger(name, value, fallback, min) {
  if (value === undefined) return fallback;
  if (!Number.isInteger(value) || value < min) {
    throw new DmfontError('BAD_OPTION', `${name} must be a whole number of at least ${min}`);
  }
  return value;
}

function escapeXml(text) {
  return String(text).replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' })[c]);
}

/**
 * The symbol as an SVG image, one path of dark modules on a light background with the quiet
 * zone. Options: moduleSize (user units, 4), quietZone (modules, 2), dark, light, title.
 */
export function toSVG(symbol, options) {
  options = optionsObject(options, 'toSVG()');
  checkSymbol(symbol, 'toSVG()');
  const unit = options.moduleSize ?? 4;
  if (!(unit > 0)) throw new DmfontError('BAD_OPTION', 'moduleSize must be above 0');
  const quiet = checkedInteger('quietZone', options.quietZone, 2, 0);
  const dark = escapeXml(options.dark ?? '#000');
  const light = escapeXml(options.light ?? '#fff');
  const w = symbol.width + 2 * quiet;
  const h = symbol.height + 2 * quiet;
  let path = '';
  for (let row = 0; row < symbol.height; ++row) {
    for (let col = 0; col < symbol.width; ) {
      if (!isDark(symbol, row, col)) {
        ++col;
        continue;
      }
      const start = col;
      while (col < symbol.width && isDark(symbol, row, col)) ++col;
      path += `M${start + quiet} ${row + quiet}h${col - start}v1h${start - col}z`;
    }
  }
  const title = options.title ? `<title>${escapeXml(options.title)}</title>` : '';
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${w * unit}" height="${h * unit}" ` +
    `viewBox="0 0 ${w} ${h}" shape-rendering="crispEdges">${title}` +
    `<rect width="${w}" height="${h}" fill="${light}"/><path fill="${dark}" d="${path}"/></svg>`
  );
}

/** The URL of the bundled WOFF2 font, next to this file (a file: URL in Node). */
export const fontUrl = new URL('./dmfont.woff2', import.meta.url).href;

// The font face of dmfont.css, and its other rules: the print-safe layout (font size a
// multiple of 4 px, line height equal to it, lines kept as they are, nothing added between
// characters, colours kept in print).
const FONT_FACE = /@font-face\{[^}]*\}/.exec(STYLESHEET)[0];
const LAYOUT_RULES = STYLESHEET.replace(FONT_FACE, '');

/** CSS text of an @font-face rule for the bundled font (or for the font at `url`). */
export function fontFace(url = fontUrl) {
  return FONT_FACE.replace("url('./dmfont.woff2')", () => `url(${JSON.stringify(String(url))})`);
}

function ensureStyles(document, url) {
  if (document.getElementById('dmfont-style')) return;
  const style = document.createElement('style');
  style.id = 'dmfont-style';
  style.textContent = fontFace(url) + LAYOUT_RULES;
  (document.head || document.documentElement).appendChild(style);
}

/**
 * Renders a symbol (or a message, encoded with `options`) into `element` as text in the font,
 * with the quiet zone and the print-safe size rules. Options: moduleSize (whole px, 3),
 * quietZone (modules, 2), styles (false when the page links dmfont.css itself), fontUrl.
 * Works in browsers and in a DOM such as jsdom. Returns the symbol.
 */
export function render(element, what, options) {
  options = optionsObject(options, 'render()');
  if (!element || typeof element.ownerDocument !== 'object' || element.ownerDocument === null) {
    throw new DmfontError('BAD_OPTION', 'render() needs an element of a document to render into');
  }
  const isMessage = typeof what === 'string' || what instanceof Uint8Array || what instanceof ArrayBuffer;
  const symbol = isMessage ? encode(what, options) : checkSymbol(what, 'render()');
  const moduleSize = checkedInteger('moduleSize', options.moduleSize, 3, 1);
  const quiet = checkedInteger('quietZone', options.quietZone, 2, 0);
  const document = element.ownerDocument;
  if (options.styles !== false) ensureStyles(document, options.fontUrl ?? fontUrl);
  const fontSize = 4 * moduleSize;
  const box = document.createElement('div');
  box.className = 'dmfont-symbol';
  // The light rows below a symbol whose height is not a multiple of 4 count as quiet zone.
  const missingRows = 4 * symbol.rows.length - symbol.height;
  const bottom = Math.max(0, quiet - missingRows) * moduleSize;
  box.style.padding = `${quiet * moduleSize}px ${quiet * moduleSize}px ${bottom}px`;
  const grid = document.createElement('div');
  grid.className = 'dmfont-grid';
  grid.style.fontSize = `${fontSize}px`;
  grid.style.lineHeight = `${fontSize}px`;
  grid.style.width = `${symbol.width * moduleSize}px`;
  grid.style.height = `${symbol.rows.length * fontSize}px`;
  if (options.print) {
    // Printed at a printer's resolution: the module made a whole number of dots by scaling the
    // painted symbol (the layout stays in whole px).
    const dpi = options.print.dpi;
    if (!(dpi > 0)) throw new DmfontError('BAD_OPTION', 'print.dpi must be a resolution above 0');
    const moduleMm = options.print.moduleMm ?? (moduleSize * 25.4) / 96;
    if (!(moduleMm > 0)) throw new DmfontError('BAD_OPTION', 'print.moduleMm must be above 0');
    const dots = Math.max(1, Math.round((moduleMm / 25.4) * dpi));
    box.style.setProperty('--dmfont-print-scale', String((dots * 96) / dpi / moduleSize));
    box.dataset.printDotsPerModule = String(dots);
  }
  grid.setAttribute('role', 'img');
  grid.setAttribute('aria-label', options.label ?? 'Data Matrix symbol');
  grid.textContent = toText(symbol);
  box.appendChild(grid);
  element.replaceChildren(box);
  return symbol;
}

/** Resolves once the font is loaded in `document`, so that the symbol prints right away. */
export async function loadFont(document = globalThis.document, url = fontUrl) {
  // A page that links dmfont.css has the face already.
  const known = [...document.fonts].some((face) => face.family.replace(/["']/g, '') === FONT_FAMILY);
  if (!known) ensureStyles(document, url);
  await document.fonts.load(`16px '${FONT_FAMILY}'`, 'ABCDEFGHIJKLMNOP');
}

// Writes `text` as UTF-8 and a NUL at `offset`; returns the bytes used.
function writeCString(bytes, offset, limit, text, what) {
  const data = utf8Encoder.encode(text);
  if (data.length >= limit) {
    throw new DmfontError('TOO_LONG', `the ${what} is ${data.length} bytes; at most ${limit - 1} fit`);
  }
  if (data.includes(0)) throw new DmfontError('BAD_MESSAGE', `the ${what} holds a NUL character`);
  bytes.set(data, offset);
  bytes[offset + data.length] = 0;
  return data.length + 1;
}

function readCString(bytes, offset, limit) {
  let end = offset;
  while (end < offset + limit && bytes[end] !== 0) ++end;
  return new TextDecoder().decode(bytes.subarray(offset, end));
}

// The GS1 converter's strings in DMWasmBuffer: the error text first, then inputs and outputs
// one behind the other, each output as long as the converter's own measure says.
function gs1Buffer(m) {
  const error = m.buffer;
  const end = m.buffer + BUFFER_BYTES;
  let next = error + GS1_ERROR_BYTES;
  return {
    put(text, what) {
      const at = next;
      next += writeCString(m.bytes(), at, Math.min(GS1_INPUT_BYTES, end - at), text, what);
      return at;
    },
    // `convert(out, outSize)` is a converter call; -1 (refused) throws the converter's reason,
    // or gives null with `optional`.
    out(convert, optional = false) {
      m.bytes()[error] = 0;
      const length = convert(0, 0);
      if (length < 0) {
        if (optional) return null;
        const reason = readCString(m.bytes(), error, GS1_ERROR_BYTES) || 'not valid GS1 data';
        throw new DmfontError('GS1', reason);
      }
      if (next + length + 1 > end) {
        throw new DmfontError('TOO_LONG', `the GS1 data are ${length} bytes; they do not fit the module's buffer`);
      }
      const at = next;
      convert(at, length + 1);
      next += length + 1;
      return { at, text: readCString(m.bytes(), at, length + 1) };
    },
    error,
  };
}

const GS1_KIND_DIGITAL_LINK = 2;

/**
 * GS1 element strings in bracket syntax, "(01)09501101530003(17)250101", or a GS1 Digital Link
 * URI, "https://id.gs1.org/01/09501101530003?17=250101", validated and converted into the
 * message to encode with `{ tilde: true, encodation: 'ascii' }`. Options: allowUnknown (AIs
 * outside the dictionary), addCheckDigit, digitalLink (true: the message is the URI, converted
 * from element strings; false: element strings, converted from a URI; left out: the input's
 * form), stem (of a URI made from element strings). Returns `{ message, humanReadable,
 * elementStrings, digitalLink }`; throws a DmfontError with code 'GS1' naming the fault.
 */
export function gs1(text, options) {
  const m = module();
  if (!m.gs1) throw new DmfontError('NO_GS1', 'this build of dmfont.wasm has no GS1 converter');
  if (typeof text !== 'string') throw new DmfontError('BAD_MESSAGE', 'the GS1 input must be a string');
  options = optionsObject(options, 'gs1()');
  const flags = (options.allowUnknown ? 1 : 0) | (options.addCheckDigit ? 2 : 0);
  const { digitalLink: as, stem } = options;
  if (as !== undefined && typeof as !== 'boolean') {
    throw new DmfontError('BAD_OPTION', `digitalLink ${JSON.stringify(as)} is neither true nor false`);
  }
  if (stem !== undefined && typeof stem !== 'string') {
    throw new DmfontError('BAD_OPTION', 'stem must be a string such as "https://example.com"');
  }
  const e = m.e;
  const b = gs1Buffer(m);
  const input = b.put(text, 'GS1 input');
  let source = input;
  let elementStrings;
  let digitalLink;
  if (e.DMGS1InputKind(input) === GS1_KIND_DIGITAL_LINK) {
    const converted = b.out((out, size) => e.DMGS1DigitalLinkToElementStrings(input, flags, out, size, b.error, GS1_ERROR_BYTES));
    elementStrings = converted.text;
    digitalLink = text;
    if (as === false) source = converted.at;
  } else {
    // Checked first, so that a fault is reported as in the element strings.
    b.out((out, size) => e.DMGS1ToMessage(input, flags, out, size, b.error, GS1_ERROR_BYTES));
    const stemAt = stem ? b.put(stem, 'Digital Link stem') : 0;
    const uri = b.out(
      (out, size) => e.DMGS1ElementStringsToDigitalLink(input, stemAt, flags, out, size, b.error, GS1_ERROR_BYTES),
      as !== true,
    );
    digitalLink = uri ? uri.text : null;
    if (as === true) source = uri.at;
  }
  const message = b.out((out, size) => e.DMGS1ToMessage(source, flags, out, size, b.error, GS1_ERROR_BYTES));
  const hr = b.out((out, size) => e.DMGS1ToHumanReadable(message.at, out, size), true);
  const humanReadable = hr ? hr.text : '';
  return { message: message.text, humanReadable, elementStrings: elementStrings ?? (humanReadable || text), digitalLink };
}
