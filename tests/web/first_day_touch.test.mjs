// The guided first day on a phone, by touch only, from a fresh profile's first screen to the
// first sale: named in the menu, the shop named, walking and looking as the guide asks, the
// laptop's order, the box fetched from the delivery point and put on a shelf, the empty box
// binned, the shop opened and the first customer served at the counter. Every move is a touch
// event of the page (a 412 x 915 CSS pixel phone at 2.625 device pixels each, held sideways as
// the store's screens are laid out for; no mouse), on the route first_day.play takes; the game
// runs on its real clock, as a player's does.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { enterStore, launch, open, press, probe, register, setUp, siteDir, sideways, sleep, until } from './harness.mjs';
import { fingers } from './touch.mjs';

const hand = 'HUD/Controls/Hand Button';
const door = 'Building/Glass Front/Door/Mat';
const laptop = 'HUD/Laptop Panel';
const counter = 'Checkout Counter/Spots/Spot1';
const card = 'HUD/Card Panel';
const cash = 'HUD/Cash Panel';
const coins = ['Give 100', 'Give 50', 'Give 20', 'Give 10', 'Give 5', 'Give 2', 'Give 1', 'Give 0.50', 'Give 0.25',
               'Give 0.20', 'Give 0.10', 'Give 0.05', 'Give 0.01'];

const shots = join(siteDir, '../screenshots'); // build-web/screenshots: the pictures to look at
mkdirSync(shots, { recursive: true });

const key = (page, name, test, seconds = 20) =>
  until(page, `key ${name}`, (a) => test(a.keys[name]), { keys: [name], seconds });

test('a phone player plays the guided first day by touch to the first sale', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const page = await open(browser, `${env.site.url}?seed=5`, sideways);
    await register(page, 'Tia');
    await enterStore(page, 'TOUCH MART');
    const touch = await fingers(page);
    /// The stick held straight ahead for `seconds`.
    const ahead = async (seconds) => {
      const at = (await probe(page, ['HUD/Controls/Joystick'])).objects['HUD/Controls/Joystick'].press;
      const reach = (await probe(page)).player.stickReach;
      await touch.send('touchStart', [[1, at[0], at[1]]]);
      await touch.send('touchMove', [[1, at[0], at[1] - reach]]);
      await sleep(seconds * 1000);
      await touch.send('touchEnd', []);
      await sleep(100);
    };
    const use = async (path) => {
      await touch.aim(path);
      await press(page, hand, 5);
    };

    // The guide asks for a walk first, then a look around.
    await ahead(0.6);
    await key(page, 'MovingTutorial', (v) => v === 1);
    await until(page, 'the look hint', (a) => a.objects['HUD/Controls/Turn Hint'].active,
                { paths: ['HUD/Controls/Turn Hint'] });
    await touch.drag(-60, 0);
    await key(page, 'RotatingTutorial', (v) => v === 1);

    // The laptop: one box of flour.
    await touch.walk('Laptop Desk/Laptop');
    await use('Laptop Desk/Laptop');
    await until(page, 'the laptop', (a) => a.objects[laptop].active, { paths: [laptop] });
    await press(page, `${laptop}/Products/Viewport/Content/Flour/Add To Cart`);
    await press(page, `${laptop}/Cart/Buy`);
    await key(page, 'LaptopTut', (v) => v === 1);
    await press(page, `${laptop}/Close`);
    // Sped up with light rather than waited for.
    await press(page, 'HUD/Delivery Display/Speed Up Button');
    await until(page, 'the box delivered', (a) => a.objects['FlourBox(Clone)'].active && !a.objects['HUD/Delivery Display'].active,
                { paths: ['FlourBox(Clone)', 'HUD/Delivery Display'], seconds: 30 });

    // Out through the door to the box, and back in to an empty shelf with it.
    await touch.walk('Store Lamps/Lamp3');
    await touch.walk('Store Lamps/Lamp4');
    await touch.aim(door);
    await ahead(3.5);
    await touch.walk('FlourBox(Clone)');
    await use('FlourBox(Clone)');
    await key(page, 'DeliveryTutorial', (v) => v === 1);
    await touch.aim(door);
    await ahead(1.35);
    await touch.walk('Shelves/Shelf3/Point');
    await use('Shelves/Shelf3/Racks/Rack2');
    await key(page, 'ShelfSettingTutorial', (v) => v === 1, 30);

    // The empty box into the bin outside.
    await touch.aim(door);
    await ahead(4);
    await touch.walk('Bin');
    await use('Bin');
    await key(page, 'DustbinTutorial', (v) => v === 1);

    // Back in: the shop opened at its sign, then the counter.
    await touch.aim(door);
    await ahead(1);
    await touch.walk('Shelves/Shelf3/Point');
    await touch.walk('Building/Glass Front/Closed Sign');
    await use('Building/Glass Front/Closed Sign');
    await key(page, 'ShopOpenStatus', (v) => v === 1);
    await touch.walk('Checkout Counter/Cash Register');
    await use('Checkout Counter/Cash Register');
    await until(page, 'serving at the counter', (a) => a.objects['Checkout Counter/Checkout Camera'].active,
                { paths: ['Checkout Counter/Checkout Camera'] });

    // The first customer's item tapped where it lies on the counter, then paid for.
    const before = (await probe(page, [], ['Cash'])).keys.Cash;
    const panels = [card, cash, `${card}/Total`, `${cash}/Change`, `${cash}/Total`];
    let paying = null;
    const end = Date.now() + 120000;
    while (!paying) {
      if (Date.now() > end) throw new Error(`no customer to serve: ${page.lines.slice(-10).join('\n')}`);
      const a = await probe(page, [counter, ...panels]);
      if (a.objects[card].active || a.objects[cash].active) {
        paying = a;
        break;
      }
      const seen = a.objects[counter].seen;
      if (seen && page.lines.some((l) => l.includes('Customer1'))) await page.touchscreen.tap(seen[0], seen[1]);
      await sleep(500);
    }
    if (paying.objects[card].active) {
      // The card's amount keyed in as the total shows it.
      const total = paying.objects[`${card}/Total`].text.replace('$', '');
      for (const c of String(Number(total))) await press(page, `${card}/Key ${c}`);
      await press(page, `${card}/OK`);
    } else {
      // The change counted out from the till, the largest coins first.
      let change = Math.round(Number(paying.objects[`${cash}/Change`].text.replace('$', '')) * 100);
      const shown = await probe(page, coins.map((c) => `${cash}/${c}`));
      for (const c of coins) {
        const value = Math.round(Number(c.slice(5)) * 100);
        if (!shown.objects[`${cash}/${c}`].active) continue;
        for (; change >= value; change -= value) await press(page, `${cash}/${c}`);
      }
      assert.equal(change, 0, 'the till has the coins for the change');
      await press(page, `${cash}/OK`);
    }
    const sold = await until(page, 'the sale', (a) => !a.objects[card].active && !a.objects[cash].active && a.keys.PlayerXP >= 2,
                             { paths: [card, cash], keys: ['PlayerXP', 'Cash'] });
    assert.ok(sold.keys.Cash > before, `the sale is in the till: ${before} -> ${sold.keys.Cash}`);
    assert.deepEqual(page.errors, []);
    await page.screenshot({ path: join(shots, 'phone-after-the-sale.png') });
  } catch (e) {
    // What the phone showed when it went wrong.
    const pages = await browser.pages();
    if (pages.length) await pages[pages.length - 1].screenshot({ path: join(shots, 'phone-first-day-failed.png') });
    throw e;
  } finally {
    await browser.close();
    await env.close();
  }
});
