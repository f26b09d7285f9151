// The translation sheet comes through the browser's fetch from the sheet host the page's address
// names; when that host cannot be reached, the copy kept from the last download serves, and the
// game goes on as on the desktop.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { test } from 'node:test';
import { launch, open, saved, setUp, until } from './harness.mjs';

const shipped = await readFile(new URL('../../content/sheet/spreadsheets/d/local/export', import.meta.url), 'utf8');
const menu = 'MenuCanvas';

/// A port on 127.0.0.1 that nothing listens on: a host that refuses every request.
async function closedPort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

test('the sheet downloads through fetch, and a refused host leaves the kept copy serving', async () => {
  const env = await setUp();
  let asked = 0;
  const sheet = shipped.replace(/^\d+=/, '9='); // a version newer than the shipped one
  const browser = await launch(env.puppeteer, env.profile);
  try {
    env.site.route('/sheet/spreadsheets/d/local/export', (req, res) => {
      asked++;
      res.writeHead(200, { 'Content-Type': 'text/csv; charset=utf-8' }).end(sheet);
    });
    const host = encodeURIComponent(`${env.site.url}sheet`);
    const page = await open(browser, `${env.site.url}?sheet_host=${host}`);
    await until(page, 'the downloaded sheet kept', (a) => a.keys.LastDataDownloadedVersion === '9',
                              { keys: ['LastDataDownloadedVersion'], seconds: 60 });
    assert.equal(asked, 1);
    await until(page, 'the menu', (a) => a.scene === 'Menu' && a.objects[menu].active, { paths: [menu], seconds: 60 });
    assert.ok(page.lines.some((l) => l.includes('...Downloaded version: 9')), 'the log names the version');
    await saved(page);

    await page.close(); // one tab at a time plays
    const refused = encodeURIComponent(`http://127.0.0.1:${await closedPort()}/sheet`);
    const again = await open(browser, `${env.site.url}?sheet_host=${refused}`);
    await until(again, 'the menu without the sheet host', (a) => a.scene === 'Menu' && a.objects[menu].active,
                { paths: [menu], seconds: 60 });
    assert.ok(again.lines.some((l) => l.includes('...Download Error: The browser could not fetch')), again.lines.join('\n'));
    assert.ok(again.lines.some((l) => l.includes('Using stale data version: 9')), 'the kept copy serves');
    assert.deepEqual(again.errors, []);
  } finally {
    await browser.close();
    await env.close();
  }
});
