// SPDX-License-Identifier: MIT
// The benchmark corpus of bench/corpus.h, generated the same way: a fixed-seed Mersenne Twister
// (std::mt19937, whose raw output the C++ standard fixes), so the messages are byte for byte
// those of the native benchmark.

/** std::mt19937: 32-bit Mersenne Twister, seeded as the C++ standard says. */
export function mt19937(seed) {
  const mt = new Uint32Array(624);
  mt[0] = seed >>> 0;
  for (let i = 1; i < 624; ++i) {
    const prev = mt[i - 1] ^ (mt[i - 1] >>> 30);
    mt[i] = (Math.imul(1812433253, prev) + i) >>> 0;
  }
  let index = 624;
  return () => {
    if (index >= 624) {
      for (let i = 0; i < 624; ++i) {
        const y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7fffffff);
        mt[i] = mt[(i + 397) % 624] ^ (y >>> 1) ^ (y & 1 ? 0x9908b0df : 0);
      }
      index = 0;
    }
    let y = mt[index++];
    y ^= y >>> 11;
    y ^= (y << 7) & 0x9d2c5680;
    y ^= (y << 15) & 0xefc60000;
    y ^= y >>> 18;
    return y >>> 0;
  };
}

function randomFromAlphabet(alphabet, length, seed) {
  const random = mt19937(seed);
  let text = '';
  while (text.length < length) text += alphabet[random() % alphabet.length];
  return text;
}

function lowerCaseText(length, seed) {
  const random = mt19937(seed);
  let text = '';
  while (text.length < length) {
    if (text) text += ' ';
    for (let n = 2 + (random() % 8); n > 0; --n) text += String.fromCharCode(97 + (random() % 26));
  }
  text = text.slice(0, length);
  if (text.endsWith(' ')) text = `${text.slice(0, -1)}e`;
  return text;
}

function highBytes(length, seed) {
  const random = mt19937(seed);
  let text = '';
  for (let i = 0; i < length; ++i) text += String.fromCharCode(128 + (random() % 128));
  return text;
}

function lookAheadWorstCase() {
  let text = '';
  while (text.length < 1435) text += '1 1 1 12 ';
  text = text.slice(0, 1435);
  return text + '2'.repeat(1999 - text.length);
}

function lookAheadRuns() {
  const alphabet = '01 !';
  const random = mt19937(38);
  let text = '';
  while (text.length < 1999) {
    const c = alphabet[random() % alphabet.length];
    for (let n = 1 + (random() % 6); n > 0 && text.length < 1999; --n) text += c;
  }
  return text;
}

/** The corpus: { name, text } with text a Latin-1 string (one character a byte). */
export function corpus() {
  return [
    { name: 'digits6', text: '123456' },
    { name: 'gs1', text: '0106141410001236172001011010A1B2C3' },
    { name: 'url', text: 'https://example.com/track?id=ABC123456789&lang=en' },
    {
      name: 'text100',
      text:
        'The quick brown fox jumps over the lazy dog; Pack my box with FIVE dozen ' +
        "liquor jugs! Isn't it odd?!",
    },
    { name: 'caps500', text: randomFromAlphabet('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ', 500, 500) },
    { name: 'lower1000', text: lowerCaseText(1000, 1000) },
    { name: 'bytes1500', text: highBytes(1500, 1500) },
    { name: 'digits1999', text: randomFromAlphabet('0123456789', 1999, 1999) },
    { name: 'lookahead1999', text: lookAheadWorstCase() },
    { name: 'lookaheadruns', text: lookAheadRuns() },
  ];
}
