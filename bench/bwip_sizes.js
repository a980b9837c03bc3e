// SPDX-License-Identifier: MIT
// bwip-js as a black box for bench/symbol_sizes.py: reads JSON lines {hex, gs1, mode} on
// standard input and writes one line "rows cols" per message ("- -" when it refuses), in
// mode "square" (its default, square sizes) or "any" (the smaller of square and rectangle
// with DMRE allowed).
'use strict';
const bwipjs = require('bwip-js');
const readline = require('readline');

function size(text, gs1, extra) {
  const options = Object.assign(
      {bcid: gs1 ? 'gs1datamatrix' : 'datamatrix', text, binarytext: !gs1}, extra);
  const symbol = bwipjs.raw(options)[0];
  return [symbol.pixy, symbol.pixx];
}

const lines = readline.createInterface({input: process.stdin});
lines.on('line', (line) => {
  const job = JSON.parse(line);
  const text = Buffer.from(job.hex, 'hex').toString('latin1');
  let best = null;
  const tries = job.mode === 'any' ? [{format: 'square'}, {format: 'rectangle', dmre: true}]
                                   : [{format: 'square'}];
  for (const extra of tries) {
    try {
      const s = size(text, job.gs1, extra);
      if (best === null || s[0] * s[1] < best[0] * best[1]) best = s;
    } catch (e) {
      // this shape cannot hold the message
    }
  }
  process.stdout.write(best === null ? '- -\n' : best[0] + ' ' + best[1] + '\n');
});
