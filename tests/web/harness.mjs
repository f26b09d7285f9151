// What the browser tests share: the site served from 127.0.0.1, Debian's Chromium started
// headless on SwiftShader (WebGL 2 on the CPU) with a profile of the test's own, a phone's
// screen and touch, and the game read through the page's Module.probe. Taps are the page's
// real touch events, at the points the probe says a finger would press.
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from './server.mjs';

export const SKIP = 77; // CTest's SKIP_RETURN_CODE for these tests

const here = new URL('.', import.meta.url).pathname;
export const siteDir = process.env.SUPERMARKET_WEB_SITE || join(here, '../../build-web/site');
const chromium = process.env.SUPERMARKET_CHROMIUM || '/usr/bin/chromium';

/// A phone held upright: 412 x 915 CSS pixels at 2.625 device pixels each, touch, no mouse.
export const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
/// The same phone held sideways, as the store's screens are laid out for (the page locks that
/// way round where the browser lets it, once it is fullscreen).
export const sideways = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };

/// Exits with SKIP and one line when something the tests need is not there.
export async function needs() {
  const missing = [];
  if (!existsSync(join(siteDir, 'index.html'))) missing.push(`the site (${siteDir}: run scripts/web)`);
  if (!existsSync(chromium)) missing.push(`${chromium} (scripts/setup --web)`);
  let puppeteer = null;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch {
    missing.push('puppeteer-core (scripts/setup --web)');
  }
  if (missing.length) {
    console.log(`skipped, not there: ${missing.join('; ')}`);
    process.exit(SKIP);
  }
  return puppeteer;
}

/// The site served, and a fresh profile folder; `close()` ends both.
export async function setUp() {
  const puppeteer = await needs();
  const site = await serve(siteDir);
  const profile = await mkdtemp(join(tmpdir(), 'supermarket-browser-'));
  return {
    puppeteer, site, profile,
    close: async () => {
      await site.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/// Chromium on `profile`. Sandboxed unless run as root, where it cannot be.
export async function launch(puppeteer, profile) {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--no-first-run', '--no-default-browser-check', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: false, userDataDir: profile, args,
                            defaultViewport: null, protocolTimeout: 120000 });
}

/// Opens the game at `url` on a page of the screen `viewport`; every console line is kept in
/// page.lines (and an uncaught error fails the test at its next probe).
export async function open(browser, url, viewport = phone) {
  const page = await browser.newPage();
  page.lines = [];
  page.errors = [];
  page.on('console', (m) => page.lines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport(viewport);
  await page.goto(url);
  return page;
}

/// What the probe answers about `paths` and saved `keys`.
export async function probe(page, paths = [], keys = []) {
  if (page.errors.length) throw new Error(`the page failed: ${page.errors.join('; ')}`);
  return page.evaluate((q) => (window.Module && Module.probe ? Module.probe(q) : null), { paths, keys });
}

/// Waits until `test(answer)` holds for the probe's answer about `paths` and `keys`.
export async function until(page, what, test, { paths = [], keys = [], seconds = 30 } = {}) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await probe(page, paths, keys);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  const tail = page.lines.slice(-15).join('\n  ');
  throw new Error(`${what} did not happen within ${seconds} s; the probe said ${JSON.stringify(last)}\n  ${tail}`);
}

/// Types `text` as a phone's keyboard does, into the field the game has given the focus.
export async function type(page, text) {
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'text-entry',
                             { timeout: 10000 });
  await page.keyboard.type(text);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Waits until everything the game saved is in the browser's storage: committed to the save file
/// (a value written after a frame's commit waits for the next frame's) and copied from there (a
/// copy starts at most a second after a commit; a loaded machine may take longer to land it).
export async function saved(page) {
  await page.waitForFunction(() => Module.persistentStorage && Module.probe && Module.probe({}).unsaved === 0 &&
                                   Module.persistentStorage.kept(), { polling: 100, timeout: 30000 });
}

/// A desktop's window: 1280 x 720 CSS pixels, a mouse and keys, no touch.
export const desktop = { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

/// Presses `path` as the page's input allows: a tap on a touch screen, else a mouse click.
export async function press(page, path, seconds = 15) {
  const answer = await until(page, `${path} can be pressed`, (a) => a.objects[path].press !== null,
                             { paths: [path], seconds });
  const [x, y] = answer.objects[path].press;
  if (page.viewport().hasTouch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

const popup = 'MenuCanvas/ProfilePopup';
const shopPanel = 'HUD/Shop Name Panel';

/// From a fresh save's first screen: the player named in the menu's popup, with the third avatar.
export async function register(page, name) {
  await until(page, 'the profile popup', (a) => a.scene === 'Menu' && a.objects[popup].active,
              { paths: [popup], seconds: 60 });
  await press(page, `${popup}/Panel/NameField`);
  await type(page, name);
  await press(page, `${popup}/Panel/AvatarList/Viewport/Content/Avatar3`);
  await press(page, `${popup}/Panel/ContinueButton`);
  await until(page, 'the profile saved', (a) => a.keys.IsRegistered === 'true' && !a.objects[popup].active,
              { paths: [popup], keys: ['IsRegistered'] });
}

/// From the menu: Start, and in a fresh save's store the shop named.
export async function enterStore(page, shopName) {
  await press(page, 'MenuCanvas/StartButton', 30);
  await until(page, 'the store', (a) => a.scene === 'Store' && a.objects[shopPanel].active,
              { paths: [shopPanel], seconds: 60 });
  await press(page, `${shopPanel}/Shop Name Input`);
  await type(page, shopName);
  await press(page, `${shopPanel}/OK`);
  await until(page, 'the shop named', (a) => !a.objects[shopPanel].active && a.keys.MarketName === shopName,
              { paths: [shopPanel], keys: ['MarketName'] });
}
