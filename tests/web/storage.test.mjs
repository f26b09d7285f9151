// The save in the browser's storage: it outlives the browser killed mid-play (at most the last
// second is lost), a damaged one is moved aside with an error line and the game starts from
// defaults as on the desktop, and a second tab of the same browser waits for the first.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch, open, register, saved, setUp, until } from './harness.mjs';

const popup = 'MenuCanvas/ProfilePopup';

test('a browser killed mid-play keeps what was copied to its storage', async () => {
  const env = await setUp();
  let browser = await launch(env.puppeteer, env.profile);
  try {
    const page = await open(browser, env.site.url);
    await register(page, 'Kim');
    await saved(page);
    const chromium = browser.process();
    const gone = new Promise((resolve) => chromium.once('exit', resolve));
    chromium.kill('SIGKILL');
    await gone;
    browser = await launch(env.puppeteer, env.profile);
    const again = await open(browser, env.site.url);
    const back = await until(again, 'the menu', (a) => a.scene === 'Menu' && a.objects.MenuCanvas.active,
                             { paths: ['MenuCanvas', popup], keys: ['UserName'], seconds: 60 });
    assert.equal(back.keys.UserName, 'Kim');
    assert.equal(back.objects[popup].active, false);
  } finally {
    await browser.close();
    await env.close();
  }
});

test('a damaged save in the browser\'s storage is moved aside and the game starts from defaults', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const game = await open(browser, env.site.url);
    await register(game, 'Lee');
    await saved(game);
    await game.close();
    // Any page of the site reaches its storage: the save's stored copy is overwritten there.
    const other = await browser.newPage();
    await other.goto(`${env.site.url}not-the-game`);
    await other.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/persistent');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const files = request.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        const key = '/persistent/supermarket/save.db';
        const read = files.get(key);
        read.onsuccess = () => {
          const entry = read.result;
          entry.contents = new TextEncoder().encode('this is not a database '.repeat(200));
          entry.timestamp = new Date();
          files.put(entry, key);
          // Without its log, which would otherwise stand in for the pages it holds.
          files.delete(`${key}-wal`).onsuccess = () => resolve();
        };
        read.onerror = () => reject(read.error);
      };
    }));
    await other.close();
    const page = await open(browser, env.site.url);
    await until(page, 'the menu from defaults', (a) => a.scene === 'Menu' && a.objects[popup].active,
                { paths: [popup], seconds: 60 });
    assert.ok(page.lines.some((l) => /error/.test(l) && /save\.db/.test(l) && /moved/.test(l)), page.lines.join('\n'));
  } finally {
    await browser.close();
    await env.close();
  }
});

test('a second tab waits with a line saying why, and plays once the first is closed', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const first = await open(browser, env.site.url);
    await until(first, 'the first tab\'s menu', (a) => a.scene === 'Menu', { seconds: 60 });
    const second = await open(browser, env.site.url);
    await second.waitForFunction(() => /already open in another tab/.test(document.getElementById('status').textContent),
                                 { timeout: 30000 });
    assert.equal(await second.evaluate(() => window.supermarketFirstFrame), undefined, 'the second never started');
    await first.close();
    await second.reload();
    await until(second, 'the second tab\'s menu', (a) => a.scene === 'Menu', { seconds: 60 });
  } finally {
    await browser.close();
    await env.close();
  }
});
