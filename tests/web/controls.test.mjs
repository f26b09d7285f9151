// The store played as a phone and as a desktop browser play it: on a phone one finger walks on
// the stick while another looks around, at the same time; on a desktop W walks and the right
// mouse button held looks around, with the pointer locked while it is held.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { desktop, enterStore, launch, open, phone, probe, register, setUp, sleep, until } from './harness.mjs';

const player = 'Player';
const stick = 'HUD/Controls/Joystick';
const look = 'HUD/Controls/Look Area';
// The first day's guide lets the player look around once they have walked: its hint says so.
const turnHint = 'HUD/Controls/Turn Hint';

const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
/// Degrees between two facings, on the ground.
const turned = (a, b) => {
  const angle = Math.abs(Math.atan2(a[0], a[2]) - Math.atan2(b[0], b[2])) * 180 / Math.PI;
  return Math.min(angle, 360 - angle);
};

test('on a phone, one finger walks while another looks around', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const page = await open(browser, env.site.url, phone);
    await register(page, 'Ana');
    await enterStore(page, 'TWO FINGERS');
    const at = await until(page, 'the stick and the look area', (a) => a.objects[stick].press && a.objects[look].press,
                           { paths: [stick, look] });
    const [sx, sy] = at.objects[stick].press;
    const [lx, ly] = at.objects[look].press;
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })) });
    // The walking finger goes down on the stick and pushes it forward...
    await touch('touchStart', [[1, sx, sy]]);
    for (let i = 1; i <= 6; ++i) {
      await touch('touchMove', [[1, sx, sy - 8 * i]]);
      await sleep(30);
    }
    await until(page, 'looking let free', (a) => a.objects[turnHint].active, { paths: [turnHint] });
    const before = (await probe(page, [player])).objects[player];
    // ...and, while it stays there, another drags across the look area.
    await touch('touchStart', [[1, sx, sy - 48], [2, lx, ly]]);
    for (let i = 1; i <= 10; ++i) {
      await touch('touchMove', [[1, sx, sy - 48], [2, lx - 12 * i, ly]]);
      await sleep(40);
    }
    const after = (await probe(page, [player])).objects[player];
    await touch('touchEnd', []);
    assert.ok(distance(before.position, after.position) > 0.2,
              `walked on while looking: ${before.position} -> ${after.position}`);
    assert.ok(turned(before.forward, after.forward) > 5, `looked round while walking: ${before.forward} -> ${after.forward}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await env.close();
  }
});

test('in a desktop browser, W walks and the right button looks around with the pointer locked', async () => {
  const env = await setUp();
  const browser = await launch(env.puppeteer, env.profile);
  try {
    const page = await open(browser, env.site.url, desktop);
    await register(page, 'Bo');
    await enterStore(page, 'KEYS AND MOUSE');
    const start = (await until(page, 'the player', (a) => a.objects[player].active, { paths: [player, stick] }));
    assert.equal(start.objects[stick].press, null, 'no touch stick without a touch screen');
    await page.keyboard.down('KeyW');
    await sleep(700);
    await page.keyboard.up('KeyW');
    const walked = (await until(page, 'looking let free', (a) => a.objects[turnHint].active,
                                { paths: [turnHint, player] })).objects[player];
    assert.ok(distance(start.objects[player].position, walked.position) > 0.2,
              `W walked: ${start.objects[player].position} -> ${walked.position}`);

    await page.mouse.move(640, 360);
    await page.mouse.down({ button: 'right' });
    await page.waitForFunction(() => document.pointerLockElement === document.querySelector('#canvas'), { timeout: 5000 });
    for (let i = 1; i <= 10; ++i) {
      await page.mouse.move(640 + 15 * i, 360);
      await sleep(30);
    }
    await page.mouse.up({ button: 'right' });
    await page.waitForFunction(() => document.pointerLockElement === null, { timeout: 5000 });
    const looked = (await probe(page, [player])).objects[player];
    assert.ok(turned(walked.forward, looked.forward) > 5, `the right button looked round: ${walked.forward} -> ${looked.forward}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await env.close();
  }
});
