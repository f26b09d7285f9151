// A phone player's fingers for the browser tests: the page's real touch events (through the
// DevTools protocol, as a touch screen sends them), steered by what the probe says of the game.
// Walking pushes the stick towards an object until the player stands within reach of it; aiming
// drags across the look area until the view's centre is on the object, as the playtest driver
// does with its own input (app/PlaytestMoving.cpp), but in real time through the page.
import { probe, sleep } from './harness.mjs';

const stick = 'HUD/Controls/Joystick';
const look = 'HUD/Controls/Look Area';
const reach = 1.5;          // metres, horizontally: PlaytestReachMetres
const aimTolerance = 1.0;   // degrees between the view's centre line and the object's centre

const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const norm = (a) => Math.hypot(a[0], a[1], a[2]);
const degrees = (r) => (r * 180) / Math.PI;

/// The middle of the object's colliders, else its position.
const centre = (o) => (o.bounds ? [0, 1, 2].map((i) => (o.bounds[0][i] + o.bounds[1][i]) / 2) : o.position);

/// The point of the object's colliders (or its position) nearest `from` on the ground.
function nearest(o, from) {
  const [lo, hi] = o.bounds || [o.position, o.position];
  const clamp = (v, a, b) => Math.min(Math.max(v, a), b);
  return [clamp(from[0], lo[0], hi[0]), from[1], clamp(from[2], lo[2], hi[2])];
}

export async function fingers(page) {
  const cdp = await page.createCDPSession();
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
  });
  const ask = async (paths, keys = []) => {
    const a = await probe(page, paths, keys);
    if (!a) throw new Error('the page answers no probe');
    return a;
  };

  /// Walks until the player stands within reach of `path`.
  async function walk(path, { seconds = 30 } = {}) {
    const start = await ask([stick, 'Player', path]);
    const at = start.objects[stick].press;
    if (!at || !start.player || !start.player.stickReach) throw new Error(`walk ${path}: no stick to walk with`);
    const push = start.player.stickReach;
    const end = Date.now() + seconds * 1000;
    let best = Infinity, lastProgress = Date.now();
    await send('touchStart', [[1, at[0], at[1]]]);
    try {
      for (;;) {
        const a = await ask(['Player', path]);
        const body = a.objects.Player, target = a.objects[path];
        if (!target.active) throw new Error(`walk ${path}: it is not there`);
        const to = nearest(target, body.position).map((v, i) => v - body.position[i]);
        to[1] = 0;
        const distance = norm(to);
        if (distance <= reach) return distance;
        if (distance < best - 0.05) {
          best = distance;
          lastProgress = Date.now();
        }
        if (Date.now() > end || Date.now() - lastProgress > 4000)
          throw new Error(`walk ${path}: still ${distance.toFixed(2)} m away at ${body.position.map((v) => v.toFixed(2))}`);
        const f = [body.forward[0], 0, body.forward[2]];
        const fl = norm(f) || 1;
        const forward = [f[0] / fl, 0, f[2] / fl];
        const right = [forward[2], 0, -forward[0]];
        const x = dot(to, right) / distance, y = dot(to, forward) / distance;
        // Gentler near the end, so that a late look at the probe does not walk far past it.
        const strength = Math.min(1, 0.35 + (distance - reach) / 2);
        await send('touchMove', [[1, at[0] + x * push * strength, at[1] - y * push * strength]]);
        await sleep(50);
      }
    } finally {
      await send('touchEnd', []);
      await sleep(100);
    }
  }

  /// One drag across the look area by (dx, dy) CSS pixels, past the drag threshold first.
  async function drag(dx, dy) {
    const a = await ask([look]);
    const [x, y] = a.objects[look].press;
    const vp = page.viewport();
    const ex = Math.min(Math.max(x + dx, 1), vp.width - 1), ey = Math.min(Math.max(y + dy, 1), vp.height - 1);
    const len = Math.hypot(ex - x, ey - y) || 1;
    await send('touchStart', [[2, x, y]]);
    await send('touchMove', [[2, x + ((ex - x) / len) * 12, y + ((ey - y) / len) * 12]]);
    await send('touchMove', [[2, ex, ey]]);
    await send('touchEnd', []);
    await sleep(150);
  }

  /// Turns the view until its centre line passes within the tolerance of `path`'s centre.
  async function aim(path, { seconds = 20 } = {}) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const a = await ask([path]);
      const view = a.player;
      if (!view || !view.forward) throw new Error(`aim ${path}: no player view`);
      const want = centre(a.objects[path]).map((v, i) => v - view.eye[i]);
      const wl = norm(want);
      const w = want.map((v) => v / wl), f = view.forward;
      const off = degrees(Math.acos(Math.min(1, Math.max(-1, dot(f, w)))));
      if (off <= aimTolerance) return off;
      if (Date.now() > end) throw new Error(`aim ${path}: still ${off.toFixed(1)} degrees off`);
      let yaw = degrees(Math.atan2(w[0], w[2]) - Math.atan2(f[0], f[2]));
      yaw = ((yaw + 540) % 360) - 180;
      const pitch = degrees(Math.asin(f[1]) - Math.asin(w[1])); // positive: look down
      const [px, py] = view.degreesPerPixel;
      await drag(px ? yaw / px : 0, py ? pitch / py : 0);
    }
  }

  return { send, walk, aim, drag };
}
