// SPDX-License-Identifier: MIT
// The example page in headless Chromium: a message typed into the form, encoded by the package,
// shown in the bundled font, then a screenshot and a print to PDF; zxing-cpp reads both back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { decodeFiles, launchChromium, packageDir, python, random, tempDir } from './helpers.mjs';

const exampleDir = process.env.DMFONT_EXAMPLE_DIR;

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
};

// The page's folder, with the built package where `npm install dmfont` puts it.
function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const prefix = '/node_modules/dmfont/';
    const file = path.startsWith(prefix)
      ? join(packageDir, path.slice(prefix.length))
      : join(exampleDir, path === '/' ? 'index.html' : path);
    if (path.includes('..') || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const next = random(144);
const caps = Array.from({ length: 1000 }, () => next.pick([...'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 '])).join('');
const CASES = [
  { name: 'small', message: 'Hello from dmfont', size: 'auto', module: 4, dims: '18 x 18' },
  { name: 'rectangular', message: 'Batch 42', size: '16x48', module: 4, dims: '48 x 16' },
  { name: '144x144', message: caps, size: '144x144', module: 3, dims: '144 x 144' },
  { name: 'rectangular at 203 dpi', message: 'Batch 42', size: '16x48', module: 4, dims: '48 x 16', dpi: 203 },
  { name: 'DMRE', message: 'DMRE 8x64 label', size: '8x64', module: 4, dims: '64 x 8' },
  { name: 'DMRE 22 rows high, rectangles only', message: 'Lot 0042, 22x48', size: '22x48', shape: 'rectangle', module: 4, dims: '48 x 22' },
  { name: 'UTF-8', message: 'Gr\u00fc\u00dfe aus K\u00f6ln, \u6771\u4eac ~1 \u20ac', size: 'auto', module: 4, utf8: true },
];

describe('the example page in Chromium', () => {
  let server;
  let browser;
  let page;
  const work = tempDir('dmfont-browser-');
  const images = [];

  before(async () => {
    server = await serve();
    browser = await launchChromium();
    page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 1400, deviceScaleFactor: 1 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error));
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    await page.waitForSelector('body[data-encoded]');
    assert.deepEqual(errors, []);
  });

  after(async () => {
    await browser?.close();
    server?.close();
  });

  for (const c of CASES) {
    it(`shows ${c.name} in the font, screenshot and PDF`, async () => {
      await page.$eval('#message', (el, value) => { el.value = value; }, c.message);
      await page.select('#size', c.size);
      await page.select('#shape', c.shape ?? 'square');
      await page.$eval('#module', (el, value) => { el.value = String(value); }, c.module);
      await page.$eval('#utf8', (el, value) => { el.checked = value; }, Boolean(c.utf8));
      await page.select('#printer', c.dpi ? String(c.dpi) : '');
      const count = await page.$eval('body', (el) => el.dataset.encoded);
      await page.click('button[type=submit]');
      await page.waitForFunction((n) => document.body.dataset.encoded !== n, {}, count);
      const status = await page.$eval('#status', (el) => el.textContent);
      if (c.dims) assert.equal(status, `${c.dims} modules`);
      else assert.match(status, /^\d+ x \d+ modules$/);

      // The text in the font, laid out by the size rules.
      const layout = await page.$eval('.dmfont-grid', (el) => {
        const style = getComputedStyle(el);
        return {
          fontFamily: style.fontFamily, fontSize: style.fontSize, lineHeight: style.lineHeight,
          whiteSpace: style.whiteSpace, loaded: document.fonts.check(`${style.fontSize} ${style.fontFamily}`),
          width: el.getBoundingClientRect().width, text: el.textContent,
        };
      });
      assert.equal(layout.fontFamily.replace(/"/g, "'"), "'dmfont Data Matrix'");
      assert.equal(layout.fontSize, `${4 * c.module}px`);
      assert.equal(layout.lineHeight, layout.fontSize);
      assert.equal(layout.whiteSpace, 'pre');
      assert.ok(layout.loaded, 'the bundled font is loaded');
      const columns = layout.text.split('\n')[0].length;
      assert.equal(layout.width, columns * c.module);

      // Every module of the screenshot in the right place: the centre of each module's pixels
      // is dark exactly where the symbol has a dark module.
      const grid = await (await page.$('.dmfont-grid')).boundingBox();
      const cells = await page.evaluate(() => document.querySelector('.dmfont-grid').textContent);
      const box = await (await page.$('.dmfont-symbol')).boundingBox();
      const margin = 16;
      const base = join(work, c.name.replace(/\W+/g, '-'));
      const shot = `${base}.png`;
      await page.screenshot({
        path: shot,
        clip: { x: box.x - margin, y: box.y - margin, width: box.width + 2 * margin, height: box.height + 2 * margin },
      });
      const pdf = `${base}.pdf`;
      const margin10 = '10mm';
      const pageMargin = { top: margin10, right: margin10, bottom: margin10, left: margin10 };
      writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true, margin: pageMargin }));
      assert.match(execFileSync('pdffonts', [pdf], { encoding: 'utf8' }), /dmfont/, 'the PDF draws the symbol in the font');
      const raster = `${base}-pdf`;
      // As a printer does: 300 dpi (or the one asked for), no anti-aliasing.
      const dpi = String(c.dpi ?? 300);
      execFileSync('pdftoppm', ['-r', dpi, '-gray', '-aa', 'no', '-aaVector', 'no', '-png', '-singlefile', pdf, raster]);
      images.push({ c, shot, raster: `${raster}.png`, grid: { x: grid.x - box.x + margin, y: grid.y - box.y + margin }, cells });
    });
  }

  it('draws every module of the screenshots where the symbol has it', () => {
    assert.equal(images.length, CASES.length);
    for (const { c, shot, grid, cells } of images) {
      const rows = cells.split('\n');
      const script = [
        'import sys; from PIL import Image',
        'im = Image.open(sys.argv[1]).convert("L"); x0, y0, m, w, h = map(float, sys.argv[2:])',
        'print("\\n".join("".join("X" if im.getpixel((int(x0 + (col + 0.5) * m), int(y0 + (row + 0.5) * m))) < 128 else "." for col in range(int(w))) for row in range(int(h))))',
      ].join('\n');
      const height = rows.length * 4;
      const got = execFileSync(python, ['-c', script, shot, grid.x, grid.y, c.module, rows[0].length, height], { encoding: 'utf8' }).trim().split('\n');
      const want = [];
      for (let row = 0; row < height; ++row) {
        let line = '';
        for (const ch of rows[row >> 2]) line += ((ch.charCodeAt(0) - 65) >> (3 - (row & 3))) & 1 ? 'X' : '.';
        want.push(line);
      }
      assert.deepEqual(got, want, c.name);
    }
  });

  it('prints a module as whole printer dots when render() is given the resolution', () => {
    const { c, raster } = images.find((image) => image.c.dpi);
    // 4 px (1.06 mm) at 203 dpi: 8 dots a module, so the 48 modules are 384 dots wide.
    const script = [
      'import sys; from PIL import Image',
      'box = Image.open(sys.argv[1]).convert("L").point(lambda v: 255 if v < 128 else 0).getbbox()',
      'print(box[2] - box[0], box[3] - box[1])',
    ].join('\n');
    const [width, height] = execFileSync(python, ['-c', script, raster], { encoding: 'utf8' }).trim().split(' ').map(Number);
    assert.ok(Math.abs(width - 48 * 8) <= 1 && Math.abs(height - 16 * 8) <= 1, `${c.name}: ${width} x ${height} dots`);
  });

  it('zxing-cpp reads every screenshot and every printed page back to the message', () => {
    assert.equal(images.length, CASES.length);
    const decoded = decodeFiles(images.flatMap(({ shot, raster }) => [shot, raster]), { crop: true });
    images.forEach(({ c }, i) => {
      for (const [what, result] of [['screenshot', decoded[2 * i]], ['PDF', decoded[2 * i + 1]]]) {
        assert.ok(result, `${c.name}: nothing decoded from the ${what}`);
        assert.equal(result.text, c.message, `${c.name}, ${what}`);
      }
    });
  });
});
