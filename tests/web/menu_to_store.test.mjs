// The page loads, reaches the menu and, by a tap on Start, the store, all by touch on a phone's
// screen from a fresh profile; what was saved there is there again after a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { launch, open, probe, setUp, sleep, tap, type, until } from './harness.mjs';

const popup = 'MenuCanvas/ProfilePopup';
const start = 'MenuCanvas/StartButton';
const shopName = 'HUD/Shop Name Panel';

test('from the first screen to the store by touch, and the save kept after a reload', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const page = await open(browser, env.site.url);
    // A fresh save: the player is asked for a name and an avatar first.
    await until(page, 'the profile popup', (a) => a.scene === 'Menu' && a.objects[popup].active,
                { paths: [popup], seconds: 60 });
    await tap(page, `${popup}/Panel/NameField`);
    await type(page, 'Rita');
    await tap(page, `${popup}/Panel/AvatarList/Viewport/Content/Avatar2`);
    await tap(page, `${popup}/Panel/ContinueButton`);
    await until(page, 'the profile saved', (a) => !a.objects[popup].active && a.keys.UserName === 'Rita',
                { paths: [popup], keys: ['UserName'] });
    await tap(page, start, 30);
    await until(page, 'the store', (a) => a.scene === 'Store' && a.objects[shopName].active,
                { paths: [shopName], seconds: 60 });
    await tap(page, `${shopName}/Shop Name Input`);
    await type(page, 'WEB MART');
    await tap(page, `${shopName}/OK`);
    await until(page, 'the shop named', (a) => !a.objects[shopName].active && a.keys.MarketName === 'WEB MART',
                { paths: [shopName], keys: ['MarketName'] });
    // Copied to the browser's storage within a second of the commit.
    await sleep(1500);

    await page.reload();
    const again = await until(page, 'the menu again', (a) => a.scene === 'Menu' && a.objects[start].press !== null,
                              { paths: [popup, start], keys: ['UserName', 'MarketName', 'PlayerAvatarNum'], seconds: 60 });
    assert.equal(again.objects[popup].active, false, 'a saved player is not asked again');
    assert.equal(again.keys.UserName, 'Rita');
    assert.equal(again.keys.MarketName, 'WEB MART');
    await tap(page, start, 30);
    const store = await until(page, 'the store again', (a) => a.scene === 'Store' && a.objects.HUD.active,
                              { paths: ['HUD', shopName], seconds: 60 });
    assert.equal(store.objects[shopName].active, false, 'a named shop is not named again');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await env.close();
  }
});
