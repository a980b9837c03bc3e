// SPDX-License-Identifier: MIT
// Sizes of the package and encode speed in Node against bwip-js and zxing-wasm (their Data
// Matrix writers), on the corpus of the native benchmark. Not a test: it prints tables.
//
//   node bench/bench.mjs <built package folder> [--quick]
//
// The median of several timed batches, per encode; dmfont's figure includes reading the font
// grid out of the module. bwip-js gives its module matrix (raw); zxing-wasm's writer has no
// matrix-only call and also draws its SVG and PNG outputs.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync, brotliCompressSync } from 'node:zlib';

import bwipjs from 'bwip-js';
import { build } from 'esbuild';
import { prepareZXingModule, writeBarcode } from 'zxing-wasm/writer';

import { corpus } from './corpus.mjs';

const packageDir = process.argv[2];
if (!packageDir) {
  console.error('usage: node bench/bench.mjs <built package folder> [--quick]');
  process.exit(2);
}
const quick = process.argv.includes('--quick');
const dmfont = await import(pathToFileURL(join(packageDir, 'index.js')).href);
await dmfont.ready(readFileSync(join(packageDir, 'dmfont.wasm')));
// zxing-wasm's writer module from its own package folder (it fetches from a CDN by default).
const zxingWasm = readFileSync(new URL('../node_modules/zxing-wasm/dist/writer/zxing_writer.wasm', import.meta.url));
prepareZXingModule({ overrides: { wasmBinary: zxingWasm.buffer.slice(zxingWasm.byteOffset, zxingWasm.byteOffset + zxingWasm.byteLength) } });

// Sizes.
const kb = (n) => (n / 1024).toFixed(1);
const files = ['dmfont.wasm', 'index.js', 'core.js', 'stylesheet.js'];
let totalGzip = 0;
console.log('Sizes (browser path: the module and the JavaScript it loads)');
console.log('file           raw KB   gzip KB   brotli KB');
for (const file of files) {
  const data = readFileSync(join(packageDir, file));
  const gz = gzipSync(data, { level: 9 }).length;
  totalGzip += gz;
  console.log(`${file.padEnd(14)} ${kb(data.length).padStart(6)} ${kb(gz).padStart(9)} ${kb(brotliCompressSync(data).length).padStart(11)}`);
}
console.log(`total gzip     ${kb(totalGzip).padStart(16)}  (target: at most 40 KB)`);
// What a bundler ships: the browser entry bundled and minified.
const bundle = await build({
  entryPoints: [join(packageDir, 'index.js')], bundle: true, minify: true, format: 'esm',
  platform: 'browser', write: false, logLevel: 'silent',
});
const minified = gzipSync(bundle.outputFiles[0].contents, { level: 9 }).length;
const wasmGzip = gzipSync(readFileSync(join(packageDir, 'dmfont.wasm')), { level: 9 }).length;
console.log(`minified JS    ${kb(bundle.outputFiles[0].contents.length).padStart(6)} ${kb(minified).padStart(9)}`);
console.log(`total gzip, JS minified as a bundler ships it: ${kb(wasmGzip + minified)} KB`);
for (const file of ['dmfont.woff2', 'dmfont.css']) {
  console.log(`${file.padEnd(14)} ${kb(readFileSync(join(packageDir, file)).length).padStart(6)}  (loaded by the page for the font)`);
}

// What the module is made of: code against data.
function sections(bytes) {
  const names = { 1: 'type', 3: 'function', 5: 'memory', 6: 'global', 7: 'export', 10: 'code', 11: 'data' };
  const out = {};
  let p = 8;
  const leb = () => {
    let result = 0;
    let shift = 0;
    for (;;) {
      const b = bytes[p++];
      result |= (b & 0x7f) << shift;
      if (!(b & 0x80)) return result >>> 0;
      shift += 7;
    }
  };
  while (p < bytes.length) {
    const id = bytes[p++];
    const size = leb();
    out[names[id] || `section ${id}`] = size;
    p += size;
  }
  return out;
}
const parts = sections(readFileSync(join(packageDir, 'dmfont.wasm')));
console.log(`dmfont.wasm: code ${kb(parts.code || 0)} KB, data ${kb(parts.data || 0)} KB (the standard's small tables and the GS1 dictionary; the larger tables are built at the first encode)\n`);

// Speed.
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

async function timeIt(run) {
  // Warm up and find a batch of about 20 ms.
  let batch = 1;
  for (;;) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < batch; ++i) await run();
    const ns = Number(process.hrtime.bigint() - start);
    if (ns > 20e6 || batch > 1 << 20) break;
    batch *= 2;
  }
  const samples = [];
  for (let s = 0; s < (quick ? 5 : 15); ++s) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < batch; ++i) await run();
    samples.push(Number(process.hrtime.bigint() - start) / batch / 1000);
  }
  return median(samples);
}

const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const peers = {
  dmfont: {
    size: (text) => {
      const s = dmfont.encode(latin1(text));
      return `${s.height}x${s.width}`;
    },
    run: (text) => {
      const bytes = latin1(text);
      return () => dmfont.encode(bytes);
    },
  },
  'bwip-js': {
    size: (text) => {
      const [m] = bwipjs.raw('datamatrix', text, {});
      return `${m.pixy}x${m.pixx}`;
    },
    run: (text) => () => bwipjs.raw('datamatrix', text, {}),
  },
  'zxing-wasm': {
    size: async (text) => {
      const out = await writeBarcode(/[^\x00-\x7f]/.test(text) ? latin1(text) : text, { format: 'DataMatrix', withQuietZones: false });
      if (out.error) throw new Error(out.error);
      return `${out.symbol.height}x${out.symbol.width}`;
    },
    run: (text) => {
      const input = /[^\x00-\x7f]/.test(text) ? latin1(text) : text;
      return () => writeBarcode(input, { format: 'DataMatrix', withQuietZones: false });
    },
  },
};

console.log(`Median encode time in Node ${process.version}, microseconds per message (symbol size)`);
const header = ['message', 'bytes', ...Object.keys(peers), 'dmfont / fastest peer'];
console.log(header.map((h, i) => (i === 0 ? h.padEnd(15) : h.padStart(i === 1 ? 6 : 22))).join(''));
const failures = [];
for (const { name, text } of corpus()) {
  const cells = [];
  const times = {};
  for (const [peer, impl] of Object.entries(peers)) {
    try {
      const size = await impl.size(text);
      times[peer] = await timeIt(impl.run(text));
      cells.push(`${times[peer].toFixed(1)} (${size})`);
    } catch (error) {
      cells.push('fails');
      failures.push(`${peer} on ${name}: ${String(error.message || error).slice(0, 160)}`);
    }
  }
  const others = Object.keys(peers).filter((p) => p !== 'dmfont' && times[p] !== undefined).map((p) => times[p]);
  const ratio = others.length && times.dmfont !== undefined ? (times.dmfont / Math.min(...others)).toFixed(3) : '-';
  console.log([name.padEnd(15), String(text.length).padStart(6), ...cells.map((c) => c.padStart(22)), ratio.padStart(22)].join(''));
}
for (const failure of failures) console.log(`  ${failure}`);
