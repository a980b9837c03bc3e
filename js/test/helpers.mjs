// SPDX-License-Identifier: MIT
// Shared by the package tests: where the built package is, a seeded random source, and
// decoding images with zxing-cpp.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const packageDir = process.env.DMFONT_PACKAGE_DIR;
if (!packageDir) throw new Error('DMFONT_PACKAGE_DIR names the built package folder (CTest sets it)');
export const python = process.env.DMFONT_PYTHON3 || '/usr/bin/python3';
export const decodeScript = new URL('./decode.py', import.meta.url).pathname;

/** The package, loaded from the build folder as Node resolves it. */
export async function loadPackage() {
  const dmfont = await import(pathToFileURL(join(packageDir, 'node.js')).href);
  await dmfont.ready();
  return dmfont;
}

/** Whether the library of this build encodes X12, EDIFACT and the minimal stream. */
export function encodesAllSchemes(dmfont) {
  try {
    dmfont.encode('A', { encodation: 'minimal' });
    return true;
  } catch (error) {
    if (error.code === 'BAD_OPTION' && /not available in this build/.test(error.message)) return false;
    throw error;
  }
}

/** A small seeded generator (mulberry32): the same cases on every run. */
export function random(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.int = (n) => Math.floor(next() * n);
  next.pick = (items) => items[next.int(items.length)];
  return next;
}

/** Headless Chromium through puppeteer-core (as root without the sandbox). */
export async function launchChromium() {
  const { default: puppeteer } = await import('puppeteer-core');
  const chromium =
    process.env.DMFONT_CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  const root = process.getuid?.() === 0;
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [...(root ? ['--no-sandbox'] : []), '--disable-background-networking', '--disable-gpu', '--font-render-hinting=none'],
  });
}

export function tempDir(prefix) {
  return mkdtempSync(join(process.env.DMFONT_TEST_TMP || tmpdir(), prefix));
}

/** The symbol as a greyscale PGM image: `scale` pixels a module, a quiet zone of 4 modules. */
export function symbolImage(dmfont, symbol, scale = 4) {
  const quiet = 4;
  const w = (symbol.width + 2 * quiet) * scale;
  const h = (symbol.height + 2 * quiet) * scale;
  const pixels = Buffer.alloc(w * h, 255);
  for (let row = 0; row < symbol.height; ++row) {
    for (let col = 0; col < symbol.width; ++col) {
      if (!dmfont.isDark(symbol, row, col)) continue;
      for (let y = 0; y < scale; ++y) {
        const start = ((row + quiet) * scale + y) * w + (col + quiet) * scale;
        pixels.fill(0, start, start + scale);
      }
    }
  }
  return Buffer.concat([Buffer.from(`P5\n${w} ${h}\n255\n`), pixels]);
}

/** Decodes image files with zxing-cpp: { text, bytes (hex), symbology } or null for each. */
export function decodeFiles(paths, { crop = false } = {}) {
  const args = [decodeScript, ...(crop ? ['--crop'] : []), ...paths];
  const out = execFileSync(python, args, { encoding: 'utf8' });
  return out.trim().split('\n').map((line) => JSON.parse(line));
}

/** Writes each symbol as an image and decodes them all in one run. */
export function decodeSymbols(dmfont, symbols) {
  const dir = tempDir('dmfont-decode-');
  const paths = symbols.map((symbol, i) => {
    const path = join(dir, `symbol-${i}.pgm`);
    writeFileSync(path, symbolImage(dmfont, symbol));
    return path;
  });
  return decodeFiles(paths);
}
