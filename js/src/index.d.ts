// SPDX-License-Identifier: MIT
// Types of the dmfont package (the browser and the Node entry points have the same API).

/**
 * Encodation names, or the library's numbers 0 (auto) to 7 (minimal). 'auto' is the look-ahead
 * switching of ISO/IEC 16022; 'minimal' (also 'smallest') the shortest codeword stream over all
 * six encodations.
 */
export type Encodation =
  | 'auto' | 'ascii' | 'c40' | 'text' | 'base256' | 'x12' | 'edifact' | 'minimal' | 'smallest'
  | 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7;

/**
 * Symbol sizes as rows x columns (the 30 of ISO/IEC 16022 and the 18 DMRE sizes of
 * ISO/IEC 21471), or the library's numbers 0 (auto) and 1 to 48.
 */
export type SymbolSize =
  | 'auto'
  | '10x10' | '12x12' | '14x14' | '16x16' | '18x18' | '20x20' | '22x22' | '24x24' | '26x26'
  | '32x32' | '36x36' | '40x40' | '44x44' | '48x48' | '52x52' | '64x64' | '72x72' | '80x80'
  | '88x88' | '96x96' | '104x104' | '120x120' | '132x132' | '144x144'
  | '8x18' | '8x32' | '12x26' | '12x36' | '16x36' | '16x48'
  | '8x48' | '8x64' | '8x80' | '8x96' | '8x120' | '8x144' | '12x64' | '12x88' | '16x64'
  | '20x36' | '20x44' | '20x64' | '22x48' | '24x48' | '24x64' | '26x40' | '26x48' | '26x64'
  | number;

/** The sizes automatic sizing chooses among: square (default), rectangle (incl. DMRE) or any. */
export type Shape = 'square' | 'rectangle' | 'any' | 0 | 1 | 2;

export interface EncodeOptions {
  /** 'auto' by default. */
  encodation?: Encodation;
  /** 'auto' by default: the smallest symbol of the shape. A size too small gives way to one of the shape. */
  size?: SymbolSize;
  /** 'square' by default. */
  shape?: Shape;
  /** Tilde escapes (~1 FNC1, ~dNNN, ~~ ...); false by default. -1 is the classic library's "on". */
  tilde?: boolean | -1 | 0;
  /** Encode a string as UTF-8 behind an ECI 26 header; false: Latin-1. */
  utf8?: boolean;
  /** The message is GS1 element strings in brackets or a GS1 Digital Link URI, checked and encoded as GS1. */
  gs1?: boolean | { allowUnknown?: boolean; addCheckDigit?: boolean };
}

/** An encoded symbol: its size in modules and the font lines, top line first. */
export interface DmfontSymbol {
  /** Width in modules (10 to 144). */
  width: number;
  /** Height in modules (8 to 144). */
  height: number;
  /** The font lines ('A' to 'P'), each four module rows high; ceil(height / 4) of them. */
  rows: string[];
}

export type DmfontErrorCode =
  | 'TOO_LONG'
  | 'NO_FIT'
  | 'NOT_LATIN1'
  | 'BAD_UTF8'
  | 'BAD_OPTION'
  | 'BAD_MESSAGE'
  | 'NOT_READY'
  | 'BAD_MODULE'
  | 'GS1'
  | 'NO_GS1'
  | 'INTERNAL';

export class DmfontError extends Error {
  readonly name: 'DmfontError';
  readonly code: DmfontErrorCode;
}

/** The font family of the bundled WOFF2: 'dmfont Data Matrix'. */
export const FONT_FAMILY: string;
/** The library's size names in the order of its size numbers 1 and up (empty before ready()). */
export const SIZE_NAMES: readonly string[];
/** The library's encodation names in the order of its numbers 0 and up (empty before ready()). */
export const ENCODATION_NAMES: readonly string[];

export interface SizeInfo {
  number: number;
  /** rows x columns, e.g. '16x48'. */
  name: string;
  rows: number;
  cols: number;
  dataCodewords: number;
  /** 'square', 'rectangle' (ISO/IEC 16022) or 'dmre' (ISO/IEC 21471). */
  shape: 'square' | 'rectangle' | 'dmre';
}
/** The library's symbol sizes (after ready()). */
export function sizes(): SizeInfo[];
/** The URL of the bundled WOFF2 font. */
export const fontUrl: string;

/**
 * Instantiates the WebAssembly module, once (later calls share the first). By default it is
 * fetched (browsers) or read (Node) next to the package's JavaScript; in Node a path or file:
 * URL is read. Rejects with a DmfontError of code 'BAD_MODULE' when the module cannot be
 * loaded; a later call tries again.
 */
export function ready(
  source?: string | URL | Response | BufferSource | WebAssembly.Module | Promise<Response>,
): Promise<void>;
/** Whether ready() has finished, so that the synchronous functions may be called. */
export function isReady(): boolean;

/** Encodes a message (a Latin-1 or UTF-8 string, or bytes). Synchronous; needs ready(). */
export function encode(message: string | Uint8Array, options?: EncodeOptions): DmfontSymbol;
/** encode() that waits for ready() itself. */
export function encodeAsync(message: string | Uint8Array, options?: EncodeOptions): Promise<DmfontSymbol>;

/** The font lines as one string, separated by line feeds. */
export function toText(symbol: DmfontSymbol): string;
/** Whether the module at (row, col) is dark; false outside the symbol. */
export function isDark(symbol: DmfontSymbol, row: number, col: number): boolean;

export interface SvgOptions {
  /** User units per module (4). */
  moduleSize?: number;
  /** Quiet zone in modules (2). */
  quietZone?: number;
  dark?: string;
  light?: string;
  title?: string;
}
/** The symbol as an SVG image (rectangles, not the font). */
export function toSVG(symbol: DmfontSymbol, options?: SvgOptions): string;

/** CSS text of an @font-face rule for the bundled font (or for the font at `url`). */
export function fontFace(url?: string): string;
/** Resolves once the font is loaded in the document (browsers). */
export function loadFont(document?: Document, url?: string): Promise<void>;

export interface RenderOptions extends EncodeOptions {
  /** CSS px per module, a whole number (3): the font size is 4 times it. */
  moduleSize?: number;
  /** Quiet zone in modules (2). */
  quietZone?: number;
  /** false when the page links dmfont.css itself; otherwise a style element is added once. */
  styles?: boolean;
  /** Where the font comes from, when not next to the package's JavaScript. */
  fontUrl?: string;
  /** The accessible name of the symbol ('Data Matrix symbol'). */
  label?: string;
  /**
   * Print at a printer's resolution: the printed symbol is scaled so that a module is a whole
   * number of dots, the nearest to moduleMm (default: the screen module size).
   */
  print?: { dpi: number; moduleMm?: number };
}
/** Shows a symbol (or a message, encoded with the options) in `element`, in the font. */
export function render(element: Element, what: DmfontSymbol | string | Uint8Array, options?: RenderOptions): DmfontSymbol;

export interface Gs1Options {
  /** Let Application Identifiers outside the GS1 dictionary through. */
  allowUnknown?: boolean;
  /** Append a missing check digit. */
  addCheckDigit?: boolean;
  /**
   * true: the message is the Digital Link URI (converted from element strings); false: the
   * element strings (converted from a URI); left out: the form of the input.
   */
  digitalLink?: boolean;
  /** The start of a URI made from element strings ('https://id.gs1.org'). */
  stem?: string;
}
export interface Gs1Result {
  /** The message for encode(message, { tilde: true, encodation: 'ascii' }). */
  message: string;
  /** The element strings in bracket syntax, for printing under the symbol ('' for unknown AIs). */
  humanReadable: string;
  /** The element strings in bracket syntax, also those with unknown AIs. */
  elementStrings: string;
  /** The Digital Link URI; null for element strings without a primary key. */
  digitalLink: string | null;
}
/**
 * Validates and converts GS1 element strings in bracket syntax, "(01)...(17)...", or a GS1
 * Digital Link URI, "https://id.gs1.org/01/...".
 */
export function gs1(text: string, options?: Gs1Options): Gs1Result;
/** Whether the module has the GS1 converter (after ready()). */
export function gs1Available(): boolean;
