// SPDX-License-Identifier: MIT
// A page bundled with esbuild as the README says: the build's tarball installed into an empty
// project, the module and the font imported as files (the file loader copies them into the
// output), the output folder served alone to headless Chromium, and zxing-cpp reading the
// symbol on the screenshot. The page adds the package's own stylesheet (render() without
// styles: false), whose rules must be those of dmfont.css.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { build } from 'esbuild';

import { decodeFiles, launchChromium, loadPackage, packageDir, tempDir } from './helpers.mjs';

const npm = process.env.DMFONT_NPM || 'npm';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.woff2': 'font/woff2' };
const MESSAGE = 'Bundled by esbuild, 12345';

// The folder, and nothing else: a file the bundle did not copy is a 404.
function serve(dir) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (path.includes('..') || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('an esbuild bundle in Chromium', () => {
  const work = tempDir('dmfont-bundle-');
  const project = join(work, 'project');
  const dist = join(project, 'dist');
  let server;
  let browser;
  let page;
  const failed = [];
  const errors = [];

  before(async () => {
    execFileSync('mkdir', ['-p', project]);
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'bundled', private: true, type: 'module' }));
    execFileSync(npm, ['install', '--offline', '--no-audit', '--no-fund', process.env.DMFONT_NPM_TARBALL], { cwd: project });
    // The app of the README's bundler section.
    writeFileSync(
      join(project, 'app.js'),
      `import { ready, loadFont, render } from 'dmfont';
       import wasmUrl from 'dmfont/dmfont.wasm';
       import fontUrl from 'dmfont/dmfont.woff2';
       await Promise.all([ready(wasmUrl), loadFont(document, fontUrl)]);
       render(document.getElementById('label'), ${JSON.stringify(MESSAGE)}, { moduleSize: 4 });
       document.body.dataset.done = 'yes';`,
    );
    await build({
      absWorkingDir: project, entryPoints: ['app.js'], bundle: true, format: 'esm', platform: 'browser',
      outdir: 'dist', loader: { '.wasm': 'file', '.woff2': 'file' }, logLevel: 'silent',
    });
    writeFileSync(
      join(dist, 'index.html'),
      '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><body><div id="label"></div><script type="module" src="./app.js"></script></body>',
    );
    server = await serve(dist);
    browser = await launchChromium();
    page = await browser.newPage();
    await page.setViewport({ width: 600, height: 400, deviceScaleFactor: 1 });
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('response', (response) => {
      if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
    });
    page.on('requestfailed', (request) => failed.push(`failed ${request.url()}`));
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.done === 'yes' || null, { timeout: 20000 }).catch(() => {});
  });

  after(async () => {
    await browser?.close();
    server?.close();
  });

  it('copies the module and the font into the output', () => {
    const files = readdirSync(dist);
    const copy = (ext) => files.find((name) => name.startsWith('dmfont-') && name.endsWith(ext));
    for (const [ext, original] of [['.wasm', 'dmfont.wasm'], ['.woff2', 'dmfont.woff2']]) {
      assert.ok(copy(ext), `no ${ext} in ${files.join(', ')}`);
      assert.ok(readFileSync(join(dist, copy(ext))).equals(readFileSync(join(packageDir, original))), original);
    }
  });

  it('loads with no failed request and shows the symbol in the font', async () => {
    assert.deepEqual(errors, []);
    assert.deepEqual(failed, []);
    const shown = await page.$eval('.dmfont-grid', (el) => {
      const style = getComputedStyle(el);
      return { text: el.textContent, loaded: document.fonts.check(`${style.fontSize} ${style.fontFamily}`) };
    });
    assert.ok(shown.loaded, 'the font is loaded');
    const dmfont = await loadPackage();
    assert.equal(shown.text, dmfont.toText(dmfont.encode(MESSAGE)));
    const box = await (await page.$('.dmfont-symbol')).boundingBox();
    const shot = join(work, 'bundle.png');
    await page.screenshot({ path: shot, clip: { x: box.x - 16, y: box.y - 16, width: box.width + 32, height: box.height + 32 } });
    const [decoded] = decodeFiles([shot]);
    assert.equal(decoded?.text, MESSAGE);
  });

  it('adds the rules of dmfont.css, the font face at the copied font', async () => {
    const css = readFileSync(join(packageDir, 'dmfont.css'), 'utf8');
    const rules = await page.evaluate((text) => {
      const shipped = new CSSStyleSheet();
      shipped.replaceSync(text);
      const added = document.getElementById('dmfont-style').sheet;
      const list = (sheet) => [...sheet.cssRules].map((rule) => rule.cssText);
      return { shipped: list(shipped), added: list(added) };
    }, css);
    assert.equal(rules.added.length, rules.shipped.length);
    assert.match(rules.added[0], /^@font-face \{.*src: url\("[^"]*\/dmfont-\w+\.woff2"\)/);
    const withoutUrl = (text) => text.replace(/url\("[^"]*"\)/, 'url()');
    assert.deepEqual(rules.added.map(withoutUrl), rules.shipped.map(withoutUrl));
  });
});
