// SPDX-License-Identifier: MIT
// The dmfont WebAssembly module behind a JavaScript API. This file knows no platform: the entry
// points (index.js for browsers and bundlers, node.js for Node) say where the module comes from.
import { STYLESHEET } from './stylesheet.js';

/** The font family of the bundled WOFF2. */
export const FONT_FAMILY = 'dmfont Data Matrix';

const MAX_MESSAGE_BYTES = 1999;
// DMWasmBuffer (wasm/io_buffer.cpp): a message, or the GS1 converter's error text, input and
// outputs one behind the other.
const BUFFER_BYTES = 16384;
const GS1_ERROR_BYTES = 1024;
const GS1_INPUT_BYTES = 8192;

const ENCODATIONS = new Map([['auto', 0], ['ascii', 1], ['c40', 2], ['text', 3], ['base256', 4]]);

// The library's size numbers 1..30 and the symbols they ask for (rows x columns).
const SIZES = [
  [10, 10], [12, 12], [14, 14], [16, 16], [18, 18], [20, 20], [22, 22], [24, 24], [26, 26],
  [32, 32], [36, 36], [40, 40], [44, 44], [48, 48], [52, 52], [64, 64], [72, 72], [80, 80],
  [88, 88], [96, 96], [104, 104], [120, 120], [132, 132], [144, 144],
  [8, 18], [8, 32], [12, 26], [12, 36], [16, 36], [16, 48],
];
const SIZE_NUMBERS = new Map(SIZES.map(([rows, cols], i) => [`${rows}x${cols}`, i + 1]));

/** The error every function of the package throws; `code` tells the cases apart. */
export class DmfontError extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'DmfontError';
    this.code = code;
  }
}

let instance = null;
let loading = null;

function wrapExports(wasm) {
  const e = wasm.exports;
  for (const name of ['memory', 'DMEncode', 'DMGetRows', 'DMGetCols', 'DMGetCharAt', 'DMWasmBuffer']) {
    if (!(name in e)) throw new DmfontError('BAD_MODULE', `dmfont.wasm lacks the export ${name}`);
  }
  return {
    e,
    buffer: e.DMWasmBuffer.value,
    bytes: () => new Uint8Array(e.memory.buffer),
    gs1: typeof e.DMGS1ToMessage === 'function',
  };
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

function module() {
  if (!instance) {
    throw new DmfontError('NOT_READY', 'dmfont is not instantiated yet: await ready() first');
  }
  return instance;
}

function encodationNumber(value) {
  if (value === undefined || value === null) return 0;
  if (typeof value === 'string') {
    const key = value.toLowerCase();
    if (key === 'smallest') return 'smallest';
    if (ENCODATIONS.has(key)) return ENCODATIONS.get(key);
  } else if (Number.isInteger(value) && value >= 0 && value <= 4) {
    return value;
  }
  throw new DmfontError(
    'BAD_OPTION',
    `encodation ${JSON.stringify(value)} is none of 'auto', 'ascii', 'c40', 'text', 'base256', ` +
      `'smallest' or 0 to 4`,
  );
}

function sizeNumber(value) {
  if (value === undefined || value === null) return 0;
  if (typeof value === 'string') {
    const key = value.toLowerCase().replace(/\s+/g, '');
    if (key === 'auto') return 0;
    if (SIZE_NUMBERS.has(key)) return SIZE_NUMBERS.get(key);
  } else if (Number.isInteger(value) && value >= 0 && value <= 30) {
    return value;
  }
  throw new DmfontError(
    'BAD_OPTION',
    `size ${JSON.stringify(value)} is none of 'auto', a symbol size such as '10x10', '144x144' ` +
      `or '16x48', or 0 to 30`,
  );
}

function tildeFlag(value) {
  if (value === undefined || value === null || value === false || value === 0) return false;
  if (value === true || value === -1) return true;
  throw new DmfontError('BAD_OPTION', `tilde ${JSON.stringify(value)} is neither true nor false`);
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

const TILDE = 0x7e;
// Bytes that ASCII encodation reads as FNC1, reader programming and the two macros.
const FUNCTION_BYTES = new Set([232, 234, 236, 237]);
// "~7000026": ECI 26, UTF-8; honoured at the start of a message encoded in ASCII.
const ECI_UTF8 = [0x7e, 0x37, 0x30, 0x30, 0x30, 0x30, 0x32, 0x36];

// The message for the library with tilde escapes on that gives the codewords of `data` read as
// plain data behind the ECI header. A tilde becomes "~~"; a character that would turn that
// second tilde into an escape ("1", "5", "6", "d") and a byte 0 are written "~dNNN"; a function
// byte is written behind a tilde, which makes it data. With `userEscapes` the text's own tildes
// are escapes already and are left alone.
function eciMessage(data, userEscapes) {
  const out = ECI_UTF8.slice();
  const decimal = (b) => out.push(TILDE, 0x64, ...String(b).padStart(3, '0').split('').map((c) => c.charCodeAt(0)));
  for (let i = 0; i < data.length; ++i) {
    const b = data[i];
    if (userEscapes) {
      if (FUNCTION_BYTES.has(b)) out.push(TILDE);
      out.push(b);
    } else if (b === TILDE) {
      out.push(TILDE, TILDE);
      const next = data[i + 1];
      if (next === 0x31 || next === 0x35 || next === 0x36 || next === 0x64) {
        decimal(next);
        ++i;
      }
    } else if (b === 0) {
      decimal(0);
    } else {
      if (FUNCTION_BYTES.has(b)) out.push(TILDE);
      out.push(b);
    }
  }
  return Uint8Array.from(out);
}

const utf8Encoder = new TextEncoder();

function messageBytes(message, utf8, tilde) {
  let data;
  if (typeof message === 'string') {
    data = utf8 ? utf8Encoder.encode(message) : latin1Bytes(message);
  } else if (message instanceof Uint8Array) {
    data = message;
  } else if (message instanceof ArrayBuffer) {
    data = new Uint8Array(message);
  } else {
    throw new DmfontError('BAD_MESSAGE', 'the message is neither a string nor a Uint8Array');
  }
  if (utf8) data = eciMessage(data, tilde);
  const zero = data.indexOf(0);
  if (zero >= 0) {
    throw new DmfontError(
      'NUL',
      `the message holds a NUL byte at byte ${zero}: the library takes NUL-terminated text` +
        (tilde ? '; write it as ~d000' : '; write it as ~d000 with tilde: true'),
    );
  }
  if (data.length > MAX_MESSAGE_BYTES) {
    throw new DmfontError(
      'TOO_LONG',
      `the message is ${data.length} bytes${utf8 ? ' (UTF-8 behind the ECI header)' : ''}; ` +
        `at most ${MAX_MESSAGE_BYTES} bytes fit`,
    );
  }
  return data;
}

function symbolHeight(width, fontRows) {
  for (const [rows, cols] of SIZES) {
    if (cols === width && Math.ceil(rows / 4) === fontRows) return rows;
  }
  return width;
}

function readSymbol(m, width) {
  const rows = m.e.DMGetRows();
  const cols = m.e.DMGetCols();
  const lines = new Array(rows);
  const codes = new Array(cols);
  for (let row = 0; row < rows; ++row) {
    for (let col = 0; col < cols; ++col) codes[col] = m.e.DMGetCharAt(row, col);
    lines[row] = String.fromCharCode.apply(null, codes);
  }
  return { width, height: symbolHeight(width, rows), rows: lines };
}

/**
 * Encodes a message as a Data Matrix symbol: `{ width, height, rows }`, the size in modules
 * and the font lines, top line first. Throws a DmfontError.
 */
export function encode(message, options) {
  const m = module();
  options = optionsObject(options, 'encode()');
  const utf8 = options.utf8 === true;
  const tilde = tildeFlag(options.tilde);
  let encodation = encodationNumber(options.encodation);
  const size = sizeNumber(options.size);
  if (utf8) {
    // The ECI escape is read only when ASCII encodation gets the whole message.
    if (encodation !== 0 && encodation !== 1 && encodation !== 'smallest') {
      throw new DmfontError(
        'BAD_OPTION',
        'utf8: true needs ASCII encodation (the ECI header is an ASCII escape): ' +
          "leave encodation out or pass 'ascii'",
      );
    }
    encodation = 1;
  }
  const data = messageBytes(message, utf8, tilde);
  const bytes = m.bytes();
  bytes.set(data, m.buffer);
  bytes[m.buffer + data.length] = 0;
  const tildeArg = tilde || utf8 ? -1 : 0;
  const run = (enc) => m.e.DMEncode(m.buffer, enc, size, tildeArg);

  let width;
  if (encodation === 'smallest') {
    // Every encodation; the smallest symbol wins (the requested size, when one fits it), ties
    // keep the earlier one, Auto first.
    const wanted = size ? SIZES[size - 1] : null;
    let best = null;
    for (let enc = 0; enc <= 4; ++enc) {
      const w = run(enc);
      if (!w) continue;
      const h = symbolHeight(w, m.e.DMGetRows());
      const score = [wanted && h === wanted[0] && w === wanted[1] ? 0 : 1, w * h];
      if (!best || score[0] < best.score[0] || (score[0] === best.score[0] && score[1] < best.score[1])) {
        best = { enc, score };
      }
    }
    width = best ? run(best.enc) : 0;
  } else {
    width = run(encodation);
  }
  if (!width) {
    throw new DmfontError(
      'NO_FIT',
      `the data fit no Data Matrix symbol (${data.length} message bytes; the largest symbol, ` +
        `144x144, holds 1558 data codewords)`,
    );
  }
  return readSymbol(m, width);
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
  if (data.includes(0)) throw new DmfontError('NUL', `the ${what} holds a NUL character`);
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

/** The library's size names, in the order of its size numbers 1 to 30. */
export const SIZE_NAMES = SIZES.map(([rows, cols]) => `${rows}x${cols}`);
