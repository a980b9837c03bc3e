// SPDX-License-Identifier: MIT
// The WebAssembly module against the native libraries: the same grids for thousands of seeded
// random calls over every encodation, size, shape and flag (the native side is
// dmfont_dump_grids, linked to libdmfont and libdmfont-encoder).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { describe, it } from 'node:test';

import { encodesAllSchemes, loadPackage, random } from './helpers.mjs';

const dmfont = await loadPackage();
const dumpTool = process.env.DMFONT_DUMP_GRIDS;
const encodations = encodesAllSchemes(dmfont) ? 8 : 5;

const ascii = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const bytesOf = (text) => [...text].map((c) => c.charCodeAt(0));
// Alphabets that steer the automatic encodation, the escapes and the function bytes.
const ALPHABETS = [
  bytesOf('0123456789'),
  bytesOf('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 '),
  bytesOf('abcdefghijklmnopqrstuvwxyz0123456789 '),
  ascii(32, 126),
  ascii(1, 255),
  ascii(128, 255),
  bytesOf('~1234567dABZ@ ~~'),
  [...bytesOf('0123456789AB'), 232, 234, 236, 237, 254],
  bytesOf('01 !*>\r'),
];

function randomMessage(next) {
  const alphabet = next.pick(ALPHABETS);
  const roll = next();
  const length = roll < 0.8 ? next.int(60) : roll < 0.95 ? 60 + next.int(500) : 560 + next.int(1440);
  const bytes = new Uint8Array(length);
  // Runs of one byte now and then, as real text has them.
  for (let i = 0; i < length; ) {
    const b = next.pick(alphabet);
    for (let n = next() < 0.2 ? 1 + next.int(8) : 1; n > 0 && i < length; --n) bytes[i++] = b;
  }
  return bytes;
}

function cases(count, seed) {
  const next = random(seed);
  return Array.from({ length: count }, () => ({
    message: randomMessage(next),
    encodation: next.int(5),
    size: next() < 0.4 ? 0 : next.int(31),
    tilde: next() < 0.5,
  }));
}

function nativeGrids(list) {
  const input = list
    .map((c) => {
      const hex = Buffer.from(c.message).toString('hex');
      if (c.shape === undefined) return `${c.encodation} ${c.size} ${c.tilde ? -1 : 0} ${hex}`;
      return `E ${c.encodation} ${c.size} ${c.shape} ${(c.tilde ? 1 : 0) | (c.utf8 ? 2 : 0)} ${hex}`;
    })
    .join('\n');
  const out = execFileSync(dumpTool, { input: `${input}\n`, encoding: 'utf8', maxBuffer: 1 << 28 });
  return out.trimEnd().split('\n');
}

// The result codes of dmfont_encoder.h for the package's error codes.
const RESULT_CODES = { NO_FIT: -1, TOO_LONG: -2, BAD_OPTION: -4, BAD_UTF8: -5 };

function wasmGrid(c) {
  try {
    const symbol = dmfont.encode(c.message, { encodation: c.encodation, size: c.size, shape: c.shape, tilde: c.tilde, utf8: c.utf8 });
    return `${symbol.width} ${symbol.rows.join(',')}`;
  } catch (error) {
    // DMEncode answers 0 for data that fit no symbol.
    if (error.code === 'NO_FIT' && c.shape === undefined) return '0';
    if (error.code in RESULT_CODES) return String(RESULT_CODES[error.code]);
    throw error;
  }
}

// Calls of the re-entrant API: every encodation, size, shape and flag, bytes 0 included.
function encoderCases(count, seed) {
  const next = random(seed);
  return Array.from({ length: count }, () => {
    const message = randomMessage(next);
    if (next() < 0.1 && message.length) message[next.int(message.length)] = 0;
    return {
      message,
      encodation: next.int(encodations),
      size: next() < 0.4 ? 0 : next.int(49),
      shape: next.int(3),
      tilde: next() < 0.3,
      utf8: next() < 0.2,
    };
  });
}

describe('the same grids as the native library', () => {
  const runs = [
    ['3000 random calls', 3000, 20261222],
    ['1000 more, another seed', 1000, 13],
    ['3000 calls of the re-entrant API', 3000, 4711, encoderCases],
  ];
  for (const [name, count, seed, make] of runs) {
    it(name, () => {
      const list = (make ?? cases)(count, seed);
      const native = nativeGrids(list);
      assert.equal(native.length, list.length);
      let symbols = 0;
      list.forEach((c, i) => {
        const got = wasmGrid(c);
        if (got !== native[i]) {
          assert.fail(
            `case ${i} (encodation ${c.encodation}, size ${c.size}, shape ${c.shape}, tilde ${c.tilde}, utf8 ${c.utf8}, ` +
              `${c.message.length} bytes ${Buffer.from(c.message.slice(0, 40)).toString('hex')}...): ` +
              `wasm ${got.slice(0, 60)} native ${native[i].slice(0, 60)}`,
          );
        }
        if (!/^-?\d+$/.test(got)) ++symbols;
      });
      // Most cases build a symbol; the rest are refusals, compared as well.
      assert.ok(symbols > count * 0.7, `${symbols} symbols`);
    });
  }

  it('every encodation, size and tilde setting on the same messages', () => {
    const messages = ['', 'A', '123456', 'Hello, World!', '~1~d065~~x', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', '\u00e9\u00ff\u0080'];
    const list = [];
    for (const text of messages) {
      for (let encodation = 0; encodation <= 4; ++encodation) {
        for (let size = 0; size <= 30; ++size) {
          for (const tilde of [false, true]) list.push({ message: Buffer.from(text, 'latin1'), encodation, size, tilde });
        }
      }
    }
    const native = nativeGrids(list);
    list.forEach((c, i) => assert.equal(wasmGrid(c), native[i], JSON.stringify(c)));
  });
});
