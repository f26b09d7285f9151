// The page loads, reaches the menu and, by a tap on Start, the store, all by touch on a phone's
// screen from a fresh profile; what was saved there is there again after a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { enterStore, launch, open, press, register, saved, setUp, until } from './harness.mjs';

const popup = 'MenuCanvas/ProfilePopup';
const start = 'MenuCanvas/StartButton';
const shopName = 'HUD/Shop Name Panel';

test('from the first screen to the store by touch, and the save kept after a reload', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const page = await open(browser, env.site.url);
    // A fresh save: the player is asked for a name first, and the shop for one in the store.
    await register(page, 'Rita');
    await enterStore(page, 'WEB MART');
    await saved(page);

    await page.reload();
    const again = await until(page, 'the menu again', (a) => a.scene === 'Menu' && a.objects[start].press !== null,
                              { paths: [popup, start], keys: ['UserName', 'MarketName', 'PlayerAvatarNum'], seconds: 60 });
    assert.equal(again.objects[popup].active, false, 'a saved player is not asked again');
    assert.equal(again.keys.UserName, 'Rita');
    assert.equal(again.keys.MarketName, 'WEB MART');
    assert.equal(again.keys.PlayerAvatarNum, 2);
    await press(page, start, 30);
    const store = await until(page, 'the store again', (a) => a.scene === 'Store' && a.objects.HUD.active,
                              { paths: ['HUD', shopName], seconds: 60 });
    assert.equal(store.objects[shopName].active, false, 'a named shop is not named again');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await env.close();
  }
});
