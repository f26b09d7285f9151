// The web build's figures, from headless Chromium on SwiftShader (not a test: it prints what it
// measures and fails only when it cannot measure):
//   - the site's download, each file and all of it gzip-compressed (-9);
//   - navigation to the first drawn frame, from a fresh profile (median of three loads);
//   - the menu's Start to the store's first frame;
//   - the store at 1280x720 on the game's automatic render scale: the frame's own work
//     (engine.Frame, the draw calls' submission included) and the interval between the
//     browser's frames, median and 90th percentile over 300 frames; then, when the native build
//     and Xvfb are there, bench_render's store frame (llvmpipe) in the same run.
//
//   node bench/web/figures.mjs            (after scripts/web and scripts/setup --web)
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { desktop, enterStore, launch, open, probe, register, setUp, siteDir, sleep, until } from '../../tests/web/harness.mjs';

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const ms = (v) => `${v.toFixed(1)} ms`;

// What a player's browser downloads; the playtests' folder is fetched only by ?playtest=NAME.
let total = 0, tests = 0;
for (const entry of readdirSync(siteDir, { withFileTypes: true })) {
  if (entry.isDirectory()) {
    for (const name of readdirSync(join(siteDir, entry.name)))
      tests += gzipSync(readFileSync(join(siteDir, entry.name, name)), { level: 9 }).length;
    continue;
  }
  const bytes = gzipSync(readFileSync(join(siteDir, entry.name)), { level: 9 }).length;
  total += bytes;
  console.log(`site: ${entry.name.padEnd(18)} ${(bytes / 1024).toFixed(0).padStart(6)} KiB gzip-compressed`);
}
console.log(`site: all a player downloads ${(total / 1024 / 1024).toFixed(2)} MiB gzip-compressed (at most 8 MiB)`);
console.log(`site: the playtests' folder  ${(tests / 1024).toFixed(0)} KiB gzip-compressed (only for ?playtest=)`);

const firsts = [];
for (let i = 0; i < 3; ++i) {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  const page = await open(browser, env.site.url, desktop);
  await page.waitForFunction(() => window.supermarketFirstFrame !== undefined, { timeout: 60000 });
  firsts.push(await page.evaluate(() => window.supermarketFirstFrame));
  await browser.close();
  await env.close();
}
console.log(`navigation to the first frame: ${ms(median(firsts))} (median of ${firsts.map((t) => t.toFixed(0)).join(', ')})`);

const env = await setUp();
const browser = await launch(env.puppeteer, env.profile);
try {
  const page = await open(browser, env.site.url, desktop);
  await register(page, 'Bench');
  await enterStore(page, 'BENCH');
  await page.reload();
  const start = 'MenuCanvas/StartButton';
  const menu = await until(page, 'the menu', (a) => a.scene === 'Menu' && a.objects[start].press, { paths: [start], seconds: 60 });
  await sleep(1000);
  const [x, y] = menu.objects[start].press;
  const pressed = await page.evaluate(() => performance.now());
  await page.mouse.click(x, y);
  await page.waitForFunction(() => Module.probe({}).scene === 'Store', { polling: 'raf', timeout: 30000 });
  const reached = await page.evaluate(() => performance.now());
  console.log(`the menu's Start to the store's first frame: ${ms(reached - pressed)}`);

  await sleep(5000); // the automatic render scale settles
  const { work, intervals } = await page.evaluate(() => new Promise((resolve) => {
    const before = Module.frameTimes.length;
    const stamps = [];
    const frame = (now) => {
      stamps.push(now);
      if (stamps.length <= 300) requestAnimationFrame(frame);
      else resolve({ work: Module.frameTimes.slice(-300), intervals: stamps.slice(1).map((t, i) => t - stamps[i]), before });
    };
    requestAnimationFrame(frame);
  }));
  const scale = page.lines.filter((l) => l.includes('the 3D view is now drawn at')).pop() || 'full size';
  console.log(`store at 1280x720, web (SwiftShader): frame work median ${ms(median(work))}, p90 ${ms(pct(work, 0.9))}; ` +
              `between frames median ${ms(median(intervals))}, p90 ${ms(pct(intervals, 0.9))}`);
  console.log(`  render scale: ${scale.replace(/^.*?: /, '')}`);
} finally {
  await browser.close();
  await env.close();
}

const native = new URL('../../build/bench/bench_render', import.meta.url).pathname;
if (existsSync(native)) {
  try {
    const out = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', native], { encoding: 'utf8', timeout: 600000 });
    for (const line of out.split('\n')) if (/store frame|render scale/.test(line)) console.log(`native (llvmpipe): ${line.trim()}`);
  } catch (e) {
    console.log(`native (llvmpipe): bench_render did not run (${e.message.split('\n')[0]})`);
  }
} else {
  console.log('native (llvmpipe): no build/bench/bench_render; build the native build for its figure');
}
