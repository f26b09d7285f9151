// The screenshot scenes drawn in a browser (bench_screenshots built for the web, the same scenes
// as the desktop's screenshots.render) against the native references in tests/bench/screenshots.
// The web's pictures go to build-web/screenshots/ to look at.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { launch, needs, SKIP, siteDir } from './harness.mjs';
import { serve } from './server.mjs';

const here = new URL('.', import.meta.url).pathname;
const benchSite = join(siteDir, '../bench-site');
const references = join(here, '../bench/screenshots');
const out = join(siteDir, '../screenshots');

// A pixel differs when a channel is off by more than 8 levels; at most 1 % of a picture may.
// The browser draws on SwiftShader, not llvmpipe: the two round colours and cover the pixels of
// an edge differently. The glass front, which the desktop draws exactly alike every run, moves
// 0.65 % of its pixels by 3 to 8 levels and 0.08 % by more; the store's views 0.3 % by more than
// 8 against the references (the desktop's own test allows 0.5 % there for its far meshes). A
// picture out of place, a missing light or a shader that fails moves far more than 1 %.
const perChannel = 8;
const fraction = 0.01;
const shots = ['store-day.png', 'store-evening.png', 'checkout.png', 'payment-cash.png', 'glass-front.png'];

test('the screenshot scenes drawn in the browser match the native references', async () => {
  const puppeteer = await needs();
  if (!existsSync(join(benchSite, 'index.html'))) {
    console.log(`skipped, not there: ${benchSite} (scripts/web)`);
    process.exit(SKIP);
  }
  const site = await serve(benchSite);
  for (const name of shots) {
    site.route(`/references/${name}`, async (req, res) => {
      res.writeHead(200, { 'Content-Type': 'image/png' }).end(await readFile(join(references, name)));
    });
  }
  const profile = await mkdtemp(join(tmpdir(), 'supermarket-screenshots-'));
  const browser = await launch(puppeteer, profile);
  try {
    const page = await browser.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.goto(site.url);
    await page.waitForFunction(() => document.title.startsWith('screenshots: '), { timeout: 240000, polling: 500 });
    assert.equal(await page.title(), 'screenshots: over', lines.join('\n'));
    const compared = await page.evaluate(async (list, perChannel) => {
      const load = (src) => new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(image);
        image.onerror = () => reject(new Error(`cannot decode ${src}`));
        image.src = src;
      });
      const pixels = (image) => {
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const g = c.getContext('2d');
        g.drawImage(image, 0, 0);
        return g.getImageData(0, 0, c.width, c.height);
      };
      const results = [];
      for (const name of list) {
        let bytes;
        try {
          bytes = FS.readFile(`/shots/${name}`);
        } catch {
          results.push({ name, missing: true });
          continue;
        }
        const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
        const web = pixels(await load(url));
        const native = pixels(await load(`references/${name}`));
        let differing = 0, largest = 0, sum = 0;
        const same = web.width === native.width && web.height === native.height;
        if (same) {
          for (let i = 0; i < web.data.length; i += 4) {
            let worst = 0;
            for (let k = 0; k < 3; ++k) worst = Math.max(worst, Math.abs(web.data[i + k] - native.data[i + k]));
            largest = Math.max(largest, worst);
            sum += worst;
            if (worst > perChannel) ++differing;
          }
        }
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        results.push({ name, same, width: web.width, height: web.height, differing, total: web.width * web.height,
                       largest, mean: sum / (web.width * web.height), png: btoa(text) });
      }
      return results;
    }, shots, perChannel);
    await mkdir(out, { recursive: true });
    for (const [i, name] of shots.entries()) {
      const r = compared[i];
      assert.ok(!r.missing, `${name} was not drawn: ${lines.slice(-10).join('\n')}`);
      await writeFile(join(out, name), Buffer.from(r.png, 'base64'));
      const share = r.differing / r.total;
      console.log(`${name}: ${r.differing} of ${r.total} pixels (${(100 * share).toFixed(3)} %) differ by more than ` +
                  `${perChannel}; largest ${r.largest}, mean ${r.mean.toFixed(3)}`);
      assert.ok(r.same, `${name}: the sizes differ (${r.width} x ${r.height})`);
      assert.ok(share <= fraction, `${name}: ${(100 * share).toFixed(3)} % of the pixels differ by more than ` +
                                   `${perChannel}, more than the ${(100 * fraction).toFixed(1)} % allowed`);
    }
  } finally {
    await browser.close();
    await site.close();
    await rm(profile, { recursive: true, force: true });
  }
});
