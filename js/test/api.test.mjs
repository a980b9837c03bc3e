// SPDX-License-Identifier: MIT
// The package's API in Node: the worked examples, options, errors, and what zxing-cpp reads
// from the symbols (Latin-1 text, UTF-8 text behind the ECI, GS1 element strings).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, it } from 'node:test';

import { decodeSymbols, encodesAllSchemes, loadPackage, packageDir } from './helpers.mjs';

const dmfont = await loadPackage();
const { encode, DmfontError } = dmfont;
const ENCODATIONS = ['auto', 'ascii', 'c40', 'text', 'base256', 'x12', 'edifact', 'minimal'];
const allSchemes = encodesAllSchemes(dmfont);
const needsAllSchemes = { skip: !allSchemes && 'the library of this build encodes no X12, EDIFACT or minimal stream' };
const available = allSchemes ? ENCODATIONS : ENCODATIONS.slice(0, 5);

// The font grids in tests/data: a header comment naming the message and the options.
function workedExamples() {
  const dir = process.env.DMFONT_TEST_DATA;
  return readdirSync(dir)
    .filter((name) => name.startsWith('font_') && name.endsWith('.txt'))
    .map((name) => {
      const lines = readFileSync(join(dir, name), 'utf8').split('\n');
      return { name, rows: lines.filter((line) => line && !line.startsWith('#')) };
    });
}

describe('worked examples', () => {
  const options = {
    'font_10x10_123456.txt': ['123456', {}],
    'font_8x18_A.txt': ['A', { encodation: 'ascii', size: 25 }],
    'font_18x18_hello_from_dmfont.txt': ['Hello from dmfont', {}],
  };
  for (const { name, rows } of workedExamples()) {
    it(name, { skip: !options[name] && 'no message known for this grid' }, () => {
      const [message, opts] = options[name];
      assert.deepEqual(encode(message, opts).rows, rows);
    });
  }

  it('gives the symbol sizes the library documents', () => {
    const cases = [
      ['', {}, 10, 10],
      ['A', { encodation: 'ascii' }, 10, 10],
      ['A', { encodation: 'ascii', size: '8x18' }, 18, 8],
      ['ABCD', { encodation: 'ascii', size: '10x10' }, 12, 12], // too small: gives way
      ['ABC', { encodation: 'c40' }, 10, 10], // the unlatch dropped
      ['ABCDEFGHIJ', { encodation: 'c40' }, 14, 14],
      ['ABCDEF', { encodation: 'c40', size: '8x18' }, 12, 12],
      ['ABCDEF', { encodation: 'ascii', size: '8x18' }, 14, 14],
    ];
    for (const [message, opts, width, height] of cases) {
      const symbol = encode(message, opts);
      assert.deepEqual([symbol.width, symbol.height], [width, height], `${message} ${JSON.stringify(opts)}`);
      assert.equal(symbol.rows.length, Math.ceil(height / 4));
      for (const row of symbol.rows) assert.match(row, new RegExp(`^[A-P]{${width}}$`));
    }
  });

  it('names every size by rows x columns, in the order of the size numbers', () => {
    dmfont.SIZE_NAMES.forEach((name, i) => {
      const [rows, cols] = name.split('x').map(Number);
      const byName = encode('A', { encodation: 'ascii', size: name });
      assert.deepEqual([byName.height, byName.width], [rows, cols], name);
      assert.deepEqual(encode('A', { encodation: 'ascii', size: i + 1 }), byName);
    });
  });

  it('takes names and the library numbers alike', () => {
    const message = 'Hello, World 12345 ~~ ~d065';
    available.forEach((name, number) => {
      assert.deepEqual(encode(message, { encodation: name }), encode(message, { encodation: number }));
      assert.deepEqual(encode(message, { encodation: name.toUpperCase() }), encode(message, { encodation: number }));
    });
    assert.deepEqual(encode(message, { tilde: true }), encode(message, { tilde: -1 }));
    assert.deepEqual(encode('123456', { size: 'auto' }), encode('123456', { size: 0 }));
    // A Uint8Array is the bytes themselves; a string is Latin-1.
    assert.deepEqual(encode(Uint8Array.from([0x63, 0x61, 0x66, 0xe9])), encode('caf\u00e9'));
  });

  it('joins the grid with line feeds and draws the same modules in SVG', () => {
    const symbol = encode('Batch 42', { size: '16x48' });
    assert.equal(dmfont.toText(symbol), symbol.rows.join('\n'));
    const svg = dmfont.toSVG(symbol, { quietZone: 3 });
    const dark = new Set();
    for (const [, x, y, n] of svg.matchAll(/M(\d+) (\d+)h(\d+)/g)) {
      for (let i = 0; i < Number(n); ++i) dark.add(`${Number(y) - 3},${Number(x) - 3 + i}`);
    }
    for (let row = 0; row < symbol.height; ++row) {
      for (let col = 0; col < symbol.width; ++col) {
        assert.equal(dark.has(`${row},${col}`), dmfont.isDark(symbol, row, col), `${row},${col}`);
      }
    }
    assert.match(svg, /viewBox="0 0 54 22"/);
  });
});

describe('errors', () => {
  const cases = [
    ['over 1999 bytes', 'x'.repeat(2000), {}, 'TOO_LONG', /2000 bytes; at most 1999/],
    ['over 1999 bytes as UTF-8', '\u00e9'.repeat(1000), { utf8: true }, 'TOO_LONG', /2000 bytes of UTF-8; at most 1999/],
    ['bytes over 1999', new Uint8Array(2000).fill(65), {}, 'TOO_LONG', /2000 bytes/],
    ['fits no symbol', 'A'.repeat(1600), { encodation: 'ascii' }, 'NO_FIT', /fit no Data Matrix symbol/],
    ['fits no symbol in C40', '\u00ff'.repeat(1999), { encodation: 'c40' }, 'NO_FIT', /144x144/],
    ['a character above U+00FF', 'price 5\u20ac', {}, 'NOT_LATIN1', /U\+20AC at index 7 .*utf8: true/],
    ['fits no rectangle', 'A'.repeat(1000), { encodation: 'ascii', shape: 'rectangle' }, 'NO_FIT', /allowed sizes/],
    ['an unknown encodation name', 'A', { encodation: 'qr' }, 'BAD_OPTION', /encodation "qr"/],
    ['an encodation number out of range', 'A', { encodation: 8 }, 'BAD_OPTION', /encodation 8 .*'minimal'.* 0 to 7/],
    ['an unknown size', 'A', { size: '11x11' }, 'BAD_OPTION', /size "11x11"/],
    ['a size number out of range', 'A', { size: 49 }, 'BAD_OPTION', /size 49 .*0 to 48/],
    ['an unknown shape', 'A', { shape: 'round' }, 'BAD_OPTION', /shape "round" is none of 'square', 'rectangle', 'any'/],
    ['utf8 not a boolean', 'A', { utf8: 'yes' }, 'BAD_OPTION', /utf8 "yes"/],
    ['utf8 with C40', 'A', { utf8: true, encodation: 'c40' }, 'BAD_OPTION', /ASCII/],
    ['bytes that are no UTF-8', Uint8Array.of(0xc3, 0x28), { utf8: true }, 'BAD_UTF8', /./],
    ['invalid GS1 data', '(01)09501101530004', { gs1: true }, 'GS1', /AI \(01\): check digit is 4, expected 3/],
    ['tilde 1 (off in the library)', 'A', { tilde: 1 }, 'BAD_OPTION', /tilde 1/],
    ['no message', 42, {}, 'BAD_MESSAGE', /neither a string nor a Uint8Array/],
  ];
  for (const [what, message, options, code, pattern] of cases) {
    it(what, () => {
      assert.throws(() => encode(message, options), (error) => {
        assert.ok(error instanceof DmfontError);
        assert.equal(error.code, code);
        assert.match(error.message, pattern);
        return true;
      });
    });
  }

  // Arguments of the wrong kind: each a DmfontError naming the argument, never a TypeError.
  const element = { ownerDocument: {} }; // render() checks its arguments before the document
  const badCalls = [
    ['encodation __proto__', () => encode('A', { encodation: '__proto__' }), 'BAD_OPTION', /encodation "__proto__"/],
    ['encodation constructor', () => encode('A', { encodation: 'constructor' }), 'BAD_OPTION', /encodation "constructor"/],
    ['encodation toString', () => encode('A', { encodation: 'toString' }), 'BAD_OPTION', /encodation/],
    ['encodation hasOwnProperty', () => encode('A', { encodation: 'hasOwnProperty' }), 'BAD_OPTION', /encodation/],
    ['size __proto__', () => encode('A', { size: '__proto__' }), 'BAD_OPTION', /size "__proto__"/],
    ['size constructor', () => encode('A', { size: 'constructor' }), 'BAD_OPTION', /size "constructor"/],
    ['encode options null', () => encode('A', null), 'BAD_OPTION', /options of encode\(\) must be an object, not null/],
    ['encode options a number', () => encode('A', 1), 'BAD_OPTION', /options of encode\(\).*number/],
    ['gs1 options null', () => dmfont.gs1('(01)09501101530003', null), 'BAD_OPTION', /options of gs1\(\).*null/],
    ['gs1 options a number', () => dmfont.gs1('(01)0950110153000', 2), 'BAD_OPTION', /options of gs1\(\).*number/],
    ['gs1 options a string', () => dmfont.gs1('(01)09501101530003', 'allowUnknown'), 'BAD_OPTION', /gs1\(\).*string/],
    ['render a number', () => dmfont.render(element, 42), 'BAD_MESSAGE', /render\(\) takes a message .* not number 42/],
    ['render null', () => dmfont.render(element, null), 'BAD_MESSAGE', /not null/],
    ['render an object', () => dmfont.render(element, { width: 10 }), 'BAD_MESSAGE', /without width, height and rows/],
    ['render into nothing', () => dmfont.render(null, 'A'), 'BAD_OPTION', /an element of a document/],
    ['render options a number', () => dmfont.render(element, 'A', 4), 'BAD_OPTION', /options of render\(\)/],
    ['toSVG of a string', () => dmfont.toSVG('A'), 'BAD_MESSAGE', /toSVG\(\) takes/],
  ];
  for (const [what, call, code, pattern] of badCalls) {
    it(what, () => {
      assert.throws(call, (error) => {
        assert.ok(error instanceof DmfontError, `${error.name}: ${error.message}`);
        assert.equal(error.code, code);
        assert.match(error.message, pattern);
        return true;
      });
    });
  }

  it('keeps the last symbol readable after an error', () => {
    const before = encode('123456');
    assert.throws(() => encode('A'.repeat(1600), { encodation: 'ascii' }));
    assert.deepEqual(encode('123456'), before);
  });

  it('turns every failure of ready() into a DmfontError, and succeeds afterwards', () => {
    const url = pathToFileURL(join(packageDir, 'node.js')).href;
    const wasm = join(packageDir, 'dmfont.wasm');
    // Each source, and what the error must say.
    const script = `
      import { readFileSync } from 'node:fs';
      const d = await import(${JSON.stringify(url)});
      const sources = [
        ['a missing path', '/nonexistent/dmfont.wasm'],
        ['a missing file: URL', 'file:///nonexistent/dmfont.wasm'],
        ['an unreachable server', 'http://127.0.0.1:9/dmfont.wasm'],
        ['an HTTP 404', new Response('no', { status: 404 })],
        ['bytes that are no module', new Uint8Array([0, 97, 115, 109])],
        ['a module without the exports', new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])],
        ['a number', 42],
      ];
      for (const [what, source] of sources) {
        await d.ready(source).then(
          () => console.log(what, 'loaded'),
          (e) => console.log(what, '|', e instanceof d.DmfontError, e.code, '|', e.message));
      }
      await d.ready(new WebAssembly.Module(readFileSync(${JSON.stringify(wasm)})));
      await d.ready(new Uint8Array([1, 2, 3]));  // instantiated already: the source is not read
      console.log(d.encode('123456').rows[0]);`;
    const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8' });
    const lines = out.trimEnd().split('\n');
    const expected = [
      ['a missing path', /ENOENT/],
      ['a missing file: URL', /ENOENT/],
      ['an unreachable server', /could not be loaded/],
      ['an HTTP 404', /HTTP 404/],
      ['bytes that are no module', /could not be loaded: .*WebAssembly/],
      ['a module without the exports', /lacks the export/],
      ['a number', /could not be loaded/],
    ];
    assert.equal(lines.length, expected.length + 1, out);
    expected.forEach(([what, pattern], i) => {
      const [name, verdict, message] = lines[i].split(' | ');
      assert.equal(name, what);
      assert.equal(verdict, 'true BAD_MODULE', lines[i]);
      assert.match(message, pattern, lines[i]);
    });
    assert.equal(lines.at(-1), 'PHIAMBNHIF');
  });

  it('asks for ready() before the synchronous calls, and encodeAsync needs none', () => {
    const url = pathToFileURL(join(packageDir, 'node.js')).href;
    const script = `
      const d = await import(${JSON.stringify(url)});
      try { d.encode('A'); console.log('no error'); } catch (e) { console.log(e.code, d.isReady()); }
      const s = await d.encodeAsync('123456');
      console.log(s.rows.join(','), d.isReady());`;
    const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8' });
    assert.equal(out, 'NOT_READY false\nPHIAMBNHIF,PLDBCDNEEF,MEEMMMEMEE true\n');
  });
});

describe('what a reader reads', () => {
  it('Latin-1 text in every encodation', () => {
    const texts = ['caf\u00e9 cr\u00e8me br\u00fbl\u00e9e', 'ABC 123 \u00c0\u00ff', 'x~1 ~~ ~d065'];
    const symbols = [];
    for (const text of texts) {
      for (const encodation of ['auto', 'c40', 'text', 'base256']) symbols.push([text, encode(text, { encodation })]);
    }
    const decoded = decodeSymbols(dmfont, symbols.map(([, s]) => s));
    // The bytes: zxing-cpp guesses the character set of text without an ECI.
    const hex = (text) => Buffer.from(text, 'latin1').toString('hex');
    symbols.forEach(([text], i) => assert.equal(decoded[i]?.bytes, hex(text), JSON.stringify(text)));
  });

  it('UTF-8 text behind ECI 26, tildes and function bytes included', () => {
    const texts = [
      'Gr\u00fc\u00dfe aus K\u00f6ln',
      '\u6771\u4eac\u90fd 100-0001',
      '~', 'a~', '~1234567', '~~1 ~5 ~6 ~d065 ~7000003 ~2abc ~A ~@',
      '\u8000\ua000\uc000\ud000\u8fff', // UTF-8 lead bytes 232, 234, 236, 237
      '\u8000', 'x\u8000',
      'nul \u0000 inside', '\u{1F600} \u00e9\u00e8',
      '0123456789'.repeat(30) + '\u00e9',
    ];
    const symbols = texts.map((text) => encode(text, { utf8: true }));
    // The ECI is an ASCII codeword: automatic and ASCII encodation.
    for (const encodation of ['auto', 'ascii']) {
      symbols.push(encode('\u00e9t\u00e9 ~1 ABC>*12 \u6771', { utf8: true, encodation }));
      texts.push('\u00e9t\u00e9 ~1 ABC>*12 \u6771');
    }
    const decoded = decodeSymbols(dmfont, symbols);
    texts.forEach((text, i) => assert.equal(decoded[i]?.text, text, JSON.stringify(text)));
  });

  it('UTF-8 with the text\'s own tilde escapes', () => {
    const [decoded] = decodeSymbols(dmfont, [encode('Gr\u00fc\u00dfe~Mzw\u00f6lf ~d065', { utf8: true, tilde: true })]);
    assert.equal(decoded?.text, 'Gr\u00fc\u00dfe\rzw\u00f6lf A');
  });
});

describe('encodations, sizes and shapes of the library', () => {
  const area = (symbol) => symbol.width * symbol.height;

  it('reads back every encodation, DMRE sizes and every shape', needsAllSchemes, () => {
    const texts = [
      'ABC>*12 XYZ\r0123456789', // X12
      'EDIFACT:ABC-123/?=+ @^_', // EDIFACT
      'gigua', 'Hello World 12345', 'abcdefgh\u00e9\u00ff\u0080 12', 'nul \u0000 inside',
      '0123456789'.repeat(12),
    ];
    const cases = [];
    for (const text of texts) {
      for (const encodation of ENCODATIONS) cases.push([text, { encodation }]);
      for (const shape of ['rectangle', 'any']) cases.push([text, { encodation: 'minimal', shape }]);
    }
    cases.push(['DMRE 8x64', { size: '8x64' }], ['DMRE 26x64, C40', { size: '26x64', encodation: 'c40' }]);
    const symbols = cases.map(([text, options]) => encode(text, options));
    const decoded = decodeSymbols(dmfont, symbols);
    const hex = (text) => Buffer.from(text, 'latin1').toString('hex');
    cases.forEach(([text, options], i) => assert.equal(decoded[i]?.bytes, hex(text), `${JSON.stringify(text)} ${JSON.stringify(options)}`));
    assert.deepEqual([symbols.at(-2).height, symbols.at(-2).width], [8, 64]);
    assert.deepEqual([symbols.at(-1).height, symbols.at(-1).width], [26, 64]);
  });

  it('minimal (also smallest) is never larger than any one encodation', needsAllSchemes, () => {
    const messages = ['gigua', 'Hello', 'ABCDEFGHIJ', 'hello world', '12345678901', '\u00e9\u00e9\u00e9\u00e9\u00e9', 'aB1!aB1!aB1!', 'ABC>*ABC>*ABC>*'];
    for (const message of messages) {
      const minimal = encode(message, { encodation: 'minimal' });
      assert.deepEqual(encode(message, { encodation: 'smallest' }), minimal);
      assert.deepEqual(encode(message, { encodation: 7 }), minimal);
      const all = [0, 1, 2, 3, 4, 5, 6].flatMap((encodation) => {
        try {
          return [encode(message, { encodation })];
        } catch (error) {
          assert.equal(error.code, 'NO_FIT');
          return [];
        }
      });
      assert.ok(area(minimal) <= Math.min(...all.map(area)), message);
    }
    assert.ok(area(encode('gigua', { encodation: 'minimal' })) < area(encode('gigua')), 'gigua is smaller outside Auto');
  });

  it('chooses among the sizes of the shape', () => {
    // [message, shape, rows x columns]
    const cases = [
      ['A', 'square', '10x10'], ['A', 'rectangle', '8x18'], ['A', 'any', '10x10'],
      ['A', 0, '10x10'], ['A', 1, '8x18'], ['A', 2, '10x10'],
      ['Hello World', 'rectangle', '12x26'], // 11 codewords: 8x32 holds 10, 8x48 is larger
    ];
    for (const [message, shape, size] of cases) {
      const symbol = encode(message, { shape, encodation: 'ascii' });
      assert.equal(`${symbol.height}x${symbol.width}`, size, `${message} ${shape}`);
    }
    // any: the smallest area of all sizes that hold the data.
    for (const length of [5, 20, 40, 80, 150]) {
      const message = 'A'.repeat(length);
      const any = encode(message, { shape: 'any', encodation: 'ascii' });
      const fitting = dmfont.sizes().filter((size) => size.dataCodewords >= length).map((size) => size.rows * size.cols);
      assert.equal(area(any), Math.min(...fitting), `${length} bytes`);
    }
  });

  it('names its sizes and encodations, DMRE included', () => {
    const names = dmfont.sizes().map((size) => size.name);
    assert.deepEqual(dmfont.SIZE_NAMES, names);
    assert.equal(names.length, 48);
    assert.deepEqual(names.slice(24, 32), ['8x18', '8x32', '12x26', '12x36', '16x36', '16x48', '8x48', '8x64']);
    assert.deepEqual(dmfont.ENCODATION_NAMES, ENCODATIONS);
    assert.deepEqual(dmfont.sizes()[29], { number: 30, name: '16x48', rows: 16, cols: 48, dataCodewords: 49, shape: 'rectangle' });
    assert.equal(dmfont.sizes()[47].shape, 'dmre');
  });

  it('encodes GS1 input itself, element strings and Digital Link URIs', () => {
    const uri = 'https://id.gs1.org/01/09521234543213/10/ABC123?17=270630';
    const symbols = [
      encode('(01)09501101530003(17)250101(10)ABC123', { gs1: true }),
      encode('(01)0950110153000', { gs1: { addCheckDigit: true } }),
      encode(uri, { gs1: true }),
    ];
    const decoded = decodeSymbols(dmfont, symbols);
    assert.deepEqual(decoded.map((d) => [d?.symbology, d?.text]), [
      [']d2', '01095011015300031725010110ABC123'],
      [']d2', '0109501101530003'],
      [']d1', uri],
    ]);
  });
});

describe('GS1', { skip: !dmfont.gs1Available() && 'the module has no GS1 converter' }, () => {
  it('converts, validates and reads back as GS1', () => {
    const { message, humanReadable } = dmfont.gs1('(01)09501101530003(17)250101(10)ABC123');
    assert.equal(humanReadable, '(01)09501101530003(17)250101(10)ABC123');
    const [decoded] = decodeSymbols(dmfont, [encode(message, { tilde: true, encodation: 'ascii' })]);
    assert.equal(decoded?.symbology, ']d2');
    assert.equal(decoded?.text, '01095011015300031725010110ABC123');
  });

  it('puts a separator behind a variable-length element that is not last', () => {
    const { message } = dmfont.gs1('(10)ABC(01)09501101530003');
    const [decoded] = decodeSymbols(dmfont, [encode(message, { tilde: true, encodation: 'ascii' })]);
    assert.equal(decoded?.text, '10ABC\u001d0109501101530003');
  });

  it('gives the human-readable form however long it is', () => {
    // 17 elements of 90 literal brackets: 3128 bytes in bracket syntax, 1598 as a message.
    const text = '(91)' + '\\('.repeat(90);
    for (const count of [1, 16, 17, 22]) {
      const input = text.repeat(count);
      const { message, humanReadable } = dmfont.gs1(input);
      assert.equal(humanReadable, input, `${count} elements`);
      assert.equal(message, '~1' + Array(count).fill('91' + '('.repeat(90)).join('~1'));
    }
  });

  it('converts between element strings and Digital Link URIs, and readers read either form', () => {
    const uri = 'https://id.gs1.org/01/09521234543213/10/ABC123?17=270630';
    const elements = '(01)09521234543213(10)ABC123(17)270630';
    const stemmed = 'https://example.com/shop/01/09521234543213/10/ABC123?17=270630';
    // [input, options, message form, the URI it gives]
    const cases = [
      [uri, {}, 'uri', uri],
      [uri, { digitalLink: false }, 'elements', uri],
      [elements, {}, 'elements', uri],
      [elements, { digitalLink: true }, 'uri', uri],
      [elements, { digitalLink: true, stem: 'https://example.com/shop/' }, 'uri', stemmed],
    ];
    const results = cases.map(([input, options]) => dmfont.gs1(input, options));
    const decoded = decodeSymbols(dmfont, results.map((r) => encode(r.message, { tilde: true, encodation: 'ascii' })));
    cases.forEach(([input, options, form, link], i) => {
      const what = `${input} ${JSON.stringify(options)}`;
      assert.equal(results[i].humanReadable, elements, what);
      assert.equal(results[i].elementStrings, elements, what);
      assert.equal(results[i].digitalLink, link, what);
      if (form === 'uri') {
        assert.deepEqual([decoded[i]?.symbology, decoded[i]?.text], [']d1', options.stem ? stemmed : uri], what);
      } else {
        assert.deepEqual([decoded[i]?.symbology, decoded[i]?.text], [']d2', '010952123454321310ABC123\u001d17270630'], what);
      }
    });
  });

  it('gives no URI for element strings without a primary key, and says why when one is asked for', () => {
    assert.equal(dmfont.gs1('(400)ORDER1').digitalLink, null);
    assert.throws(() => dmfont.gs1('(400)ORDER1', { digitalLink: true }), { code: 'GS1', message: /primary key/ });
    assert.throws(() => dmfont.gs1('https://id.gs1.org/01/09521234543214'), { code: 'GS1', message: /AI \(01\): check digit/ });
    assert.throws(() => dmfont.gs1('(01)09521234543213', { digitalLink: 'yes' }), { code: 'BAD_OPTION' });
    assert.throws(() => dmfont.gs1('(01)09521234543213', { stem: 42 }), { code: 'BAD_OPTION' });
  });

  it('names the fault, and the options change the verdict', () => {
    assert.throws(() => dmfont.gs1('(01)09501101530004'), (error) => {
      assert.equal(error.code, 'GS1');
      assert.match(error.message, /AI \(01\): check digit is 4, expected 3/);
      return true;
    });
    assert.throws(() => dmfont.gs1('(01)0950110153000'), { code: 'GS1' });
    assert.equal(dmfont.gs1('(01)0950110153000', { addCheckDigit: true }).humanReadable, '(01)09501101530003');
    assert.throws(() => dmfont.gs1('(99)x(89)123'), { code: 'GS1' });
    assert.doesNotThrow(() => dmfont.gs1('(01)09501101530003(89)123', { allowUnknown: true }));
  });
});
