// SPDX-License-Identifier: MIT
// npm pack gives a tarball that installs into an empty project without the network and works
// there, from JavaScript and from TypeScript.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { build } from 'esbuild';

import { packageDir, tempDir } from './helpers.mjs';

const npm = process.env.DMFONT_NPM || 'npm';
const tsc = new URL('../node_modules/.bin/tsc', import.meta.url).pathname;
const run = (command, args, cwd) => execFileSync(command, args, { cwd, encoding: 'utf8' });

describe('npm pack', () => {
  const work = tempDir('dmfont-pack-');
  const packed = JSON.parse(run(npm, ['pack', '--json', '--pack-destination', work], packageDir))[0];
  const tarball = join(work, packed.filename);

  it('packs the module, the font, the types, the stylesheet and the README, nothing else', () => {
    const files = packed.files.map((f) => f.path).sort();
    assert.deepEqual(files, [
      'README.md', 'core.js', 'dmfont.css', 'dmfont.wasm', 'dmfont.woff2', 'index.d.ts', 'index.js',
      'node.js', 'package.json',
    ]);
    assert.equal(packed.name, 'dmfont');
  });

  it('keeps Node-only imports out of the browser entry', () => {
    for (const file of ['index.js', 'core.js']) {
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
       console.log(fontFace().includes("font-family: 'dmfont Data Matrix'"));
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
    assert.deepEqual(inputs, ['app.js', 'node_modules/dmfont/core.js', 'node_modules/dmfont/index.js']);
    assert.doesNotMatch(result.outputFiles[0].text, /node:|readFile/);
  });

  it('type-checks a TypeScript user of the package', () => {
    writeFileSync(
      join(project, 'check.ts'),
      `import { ready, encode, toSVG, DmfontError, type DmfontSymbol } from 'dmfont';
       await ready();
       const symbol: DmfontSymbol = encode('Hello', { encodation: 'c40', size: '16x48', tilde: true });
       const svg: string = toSVG(symbol, { quietZone: 4 });
       try { encode(new Uint8Array([65]), { utf8: true, size: 12 }); } catch (e) {
         if (e instanceof DmfontError && e.code === 'NO_FIT') console.log(svg.length);
       }
       // @ts-expect-error: no such encodation
       encode('x', { encodation: 'qr' });`,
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
