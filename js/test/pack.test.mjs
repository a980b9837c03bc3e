// SPDX-License-Identifier: MIT
// The build's tarball (npm pack of the package folder) installs into an empty project without
// the network and works there, from JavaScript and from TypeScript.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { build } from 'esbuild';

import { packageDir, tempDir } from './helpers.mjs';

const npm = process.env.DMFONT_NPM || 'npm';
const tsc = new URL('../node_modules/.bin/tsc', import.meta.url).pathname;
const run = (command, args, cwd) => execFileSync(command, args, { cwd, encoding: 'utf8' });

describe('the npm tarball of the build', () => {
  const work = tempDir('dmfont-pack-');
  const tarball = process.env.DMFONT_NPM_TARBALL;

  it('is built, and holds the module, the font, the types, the stylesheet and the README, nothing else', () => {
    assert.ok(tarball && existsSync(tarball), `the build wrote no tarball (${tarball})`);
    const files = run('tar', ['-tzf', tarball], work).trim().split('\n').sort();
    assert.deepEqual(files, [
      'package/README.md', 'package/asset.d.ts', 'package/core.js', 'package/dmfont.css', 'package/dmfont.wasm',
      'package/dmfont.woff2', 'package/index.d.ts', 'package/index.js', 'package/node.js', 'package/package.json',
      'package/stylesheet.js',
    ]);
    // The same files as the package folder the other tests load.
    for (const file of ['core.js', 'dmfont.wasm', 'stylesheet.js']) {
      const packed = execFileSync('tar', ['-xzOf', tarball, `package/${file}`]);
      assert.ok(packed.equals(readFileSync(join(packageDir, file))), `${file} differs from the package folder`);
    }
  });

  it('keeps Node-only imports out of the browser entry', () => {
    for (const file of ['index.js', 'core.js', 'stylesheet.js']) {
      const source = readFileSync(join(packageDir, file), 'utf8');
      assert.doesNotMatch(source, /from ['"]node:|import\(['"]node:|require\(/, file);
    }
    const index = readFileSync(join(packageDir, 'index.js'), 'utf8');
    assert.match(index, /new URL\('\.\/dmfont\.wasm', import\.meta\.url\)/);
  });

  const project = join(work, 'project');
  it('installs into an empty project offline and works there', () => {
    run('mkdir', ['-p', project]);
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'consumer', private: true, type: 'module' }));
    run(npm, ['install', '--offline', '--no-audit', '--no-fund', tarball], project);
    writeFileSync(
      join(project, 'main.js'),
      `import { ready, encode, toText, fontUrl, fontFace, gs1Available } from 'dmfont';
       import { readFileSync } from 'node:fs';
       await ready();
       const symbol = encode('123456');
       console.log(toText(symbol));
       console.log(readFileSync(new URL(fontUrl)).subarray(0, 4).toString('latin1'));
       console.log(fontFace().includes("font-family:'dmfont Data Matrix'") && fontFace().includes(fontUrl));
       console.log(import.meta.resolve('dmfont/dmfont.css').endsWith('/node_modules/dmfont/dmfont.css'));
       console.log(typeof gs1Available());`,
    );
    const out = run(process.execPath, ['main.js'], project);
    assert.equal(out, 'PHIAMBNHIF\nPLDBCDNEEF\nMEEMMMEMEE\nwOF2\ntrue\ntrue\nboolean\n');
  });

  it('bundles for the browser without Node modules', async () => {
    writeFileSync(
      join(project, 'app.js'),
      `import { ready, encode, render } from 'dmfont';
       await ready();
       render(document.body, encode('Hello'));`,
    );
    const result = await build({
      absWorkingDir: project, entryPoints: ['app.js'], bundle: true, platform: 'browser',
      format: 'esm', write: false, logLevel: 'silent', metafile: true,
    });
    const inputs = Object.keys(result.metafile.inputs).sort();
    assert.deepEqual(inputs, [
      'app.js', 'node_modules/dmfont/core.js', 'node_modules/dmfont/index.js', 'node_modules/dmfont/stylesheet.js',
    ]);
    assert.doesNotMatch(result.outputFiles[0].text, /node:|readFile/);
  });

  it('type-checks a TypeScript user of the package', () => {
    writeFileSync(
      join(project, 'check.ts'),
      `import { ready, encode, gs1, sizes, toSVG, DmfontError, ENCODATION_NAMES, SIZE_NAMES, type DmfontSymbol } from 'dmfont';
       import wasmUrl from 'dmfont/dmfont.wasm';
       import fontUrl from 'dmfont/dmfont.woff2';
       const urls: string[] = [wasmUrl, fontUrl];
       await ready(urls[0]);
       const symbol: DmfontSymbol = encode('Hello', { encodation: 'c40', size: '16x48', tilde: true });
       const dmre: DmfontSymbol = encode('Hello', { encodation: 'minimal', size: '8x64', shape: 'rectangle' });
       const capacity: number = sizes()[0].dataCodewords + dmre.width;
       const named: readonly string[] = [...SIZE_NAMES, ...ENCODATION_NAMES];
       encode('(01)09501101530003', { gs1: { addCheckDigit: true } });
       const link: string | null = gs1('(01)09501101530003', { digitalLink: true, stem: 'https://example.com' }).digitalLink;
       console.log(capacity, named, link);
       const svg: string = toSVG(symbol, { quietZone: 4 });
       try { encode(new Uint8Array([65]), { utf8: true, size: 12 }); } catch (e) {
         if (e instanceof DmfontError && e.code === 'NO_FIT') console.log(svg.length);
       }
       // @ts-expect-error: no such encodation
       encode('x', { encodation: 'qr' });
       // @ts-expect-error: no such shape
       encode('x', { shape: 'round' });`,
    );
    writeFileSync(
      join(project, 'tsconfig.json'),
      JSON.stringify({
        compilerOptions: {
          strict: true, noEmit: true, module: 'nodenext', moduleResolution: 'nodenext',
          target: 'es2022', lib: ['es2022', 'dom'], types: [],
        },
        files: ['check.ts'],
      }),
    );
    run(tsc, ['-p', 'tsconfig.json'], project);
  });
});
