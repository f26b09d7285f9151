// The project's playtests played in the page (?playtest=NAME): every script of tests/playtests,
// on the date and with the settings of CTest's native runs (tests/CMakeLists.txt), passes in the
// browser as it does on the desktop. The page reports the result to its title and the console.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { test } from 'node:test';
import { desktop, launch, open, setUp } from './harness.mjs';

const scripts = readdirSync(new URL('../playtests', import.meta.url)).filter((f) => f.endsWith('.play'))
  .map((f) => f.slice(0, -'.play'.length));
/// What a native run sets through the environment, as the page's address.
const settings = { ads_no_fill: '&ads_fill=0' };

test('the playtests pass in the page as they do natively', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    assert.ok(['first_day', 'tutorial_first_day', 'day_cycle'].every((n) => scripts.includes(n)), scripts.join(' '));
    const failed = [];
    for (const name of scripts) {
      const started = Date.now();
      const page = await open(browser, `${env.site.url}?playtest=${name}&date=2026-12-24${settings[name] || ''}`, desktop);
      await page.waitForFunction((n) => /^playtest \S+ (passed|failed)/.test(document.title) &&
                                        document.title.startsWith(`playtest ${n} `),
                                 { polling: 500, timeout: 300000 }, name);
      const title = await page.title();
      console.log(`${title} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      // Every script is played; those that fail are named together at the end.
      if (!new RegExp(`^playtest ${name} passed: playtest passed: \\d+ commands$`).test(title)) failed.push(title);
      else assert.ok(page.lines.some((l) => /playtest passed: \d+ commands/.test(l)), 'the console has the result');
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    assert.deepEqual(failed, []);
  } finally {
    await browser.close();
    await env.close();
  }
});

test('a playtest the site does not have fails with its reason, and a bad line names its number', async () => {
  const env = await setUp();
  env.site.route('/playtests/broken.play', (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' }).end('load 3\nwait 1\nexpect key NoSuchKey = 1\n');
  });
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const cases = [
      ['missing', /^playtest missing failed: the game could not start$/, /could not be fetched \(HTTP 404\)/],
      ['broken', /^playtest broken failed: line 3: expected key NoSuchKey = 1, but key NoSuchKey is absent$/,
       /line 3: expected key NoSuchKey = 1/],
    ];
    for (const [name, title, line] of cases) {
      const page = await open(browser, `${env.site.url}?playtest=${name}`, desktop);
      await page.waitForFunction((n) => document.title.startsWith(`playtest ${n} `) && !document.title.endsWith('playing'),
                                 { polling: 200, timeout: 120000 }, name);
      assert.match(await page.title(), title);
      assert.ok(page.lines.some((l) => line.test(l)), page.lines.join('\n'));
      await page.close();
    }
  } finally {
    await browser.close();
    await env.close();
  }
});
