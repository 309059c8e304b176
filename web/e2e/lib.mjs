// Shared pieces of the end-to-end tests: the game server, the browser, checks and screenshots.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const webDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
export const outDir = path.join(webDir, 'e2e', 'out');
const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
const client = path.join(webDir, 'dist');

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch { /* not on PATH */ }
  }
  return '/usr/bin/chromium';
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// ---- the game server --------------------------------------------------------------------

let server = null;
let serverLog = '';

/**
 * Starts the server and waits until it prints its address; `proc.url` is the address printed.
 * A suite goes straight into the newest game (`--continue`) unless it names a scene or asks for
 * the start page with `startPage`.
 */
export async function startServer(port, dataDir, extraArgs = [], { startPage = false } = {}) {
  const into = startPage || extraArgs.includes('--scene') || extraArgs.includes('--continue') ? [] : ['--continue'];
  const args = ['--port', String(port), '--data-dir', dataDir, '--content', content, '--client', client, ...into, ...extraArgs];
  const proc = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  server = proc;
  const ready = `lifesim: http://127.0.0.1:${port}/`;
  await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`server did not print "${ready}" within 30 s`)), 30000);
    proc.stdout.on('data', (d) => {
      out += d;
      serverLog += d;
      const line = out.split('\n').slice(0, -1).find((l) => l.trim().startsWith(ready));
      if (line) {
        proc.url = line.trim().slice('lifesim: '.length);
        clearTimeout(timer);
        resolve();
      }
    });
    proc.stderr.on('data', (d) => { serverLog += d; });
    proc.once('error', (e) => { clearTimeout(timer); reject(e); });
    proc.once('exit', (code, sig) => { clearTimeout(timer); reject(new Error(`server exited early (${code ?? sig})`)); });
  });
  proc.removeAllListeners('exit');
  return proc;
}

export async function stopServer() {
  const proc = server;
  server = null;
  if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
  const gone = new Promise((r) => proc.once('exit', r));
  proc.kill('SIGTERM');
  const timedOut = await Promise.race([gone.then(() => false), sleep(5000).then(() => true)]);
  if (timedOut) {
    proc.kill('SIGKILL');
    await gone;
  }
}

/** Plays script-console lines headless on the save root `dataDir` (before the server starts). */
export function script(dataDir, lines) {
  return execFileSync(bin, ['--data-dir', dataDir, '--content', content, '--script', '-'], {
    input: `${lines.join('\n')}\n`, encoding: 'utf8',
  });
}

// ---- checks -----------------------------------------------------------------------------

let passed = 0;
let failed = 0;

/** Runs one named check; a failure is counted, printed and photographed, and the run goes on. */
export async function check(name, page, fn) {
  try {
    await fn();
    passed++;
    console.log(`ok - ${name}`);
    return true;
  } catch (e) {
    failed++;
    console.log(`FAIL - ${name}: ${e.message.split('\n')[0]}`);
    if (page) await shot(page, `FAIL-${name}`).catch(() => {});
    return false;
  }
}

export function expect(cond, message) {
  if (!cond) throw new Error(message);
}

export async function shot(page, label) {
  const file = path.join(outDir, `${label.replace(/[^\p{L}\p{N}_-]+/gu, '_')}.png`);
  await page.screenshot({ path: file });
  return file;
}

export async function until(fn, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(100);
  }
}

/** The visible button whose text contains `text`, outside any dialog, or null. */
export async function buttonWith(page, text, { inDialog = false } = {}) {
  const all = page.locator('button.w-button:visible', { hasText: text });
  const n = await all.count();
  for (let i = 0; i < n; i++) {
    const b = all.nth(i);
    const modal = await b.evaluate((el) => !!el.closest('.w-modal'));
    if (modal === inDialog) return b;
  }
  return null;
}

/** Opens the game and waits for the first snapshot to be shown. */
export async function openGame(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.locator('#loading').waitFor({ state: 'hidden', timeout: 20000 });
  const seen = await page.evaluate(() => window.__lifesim.snapshotSeen);
  expect(seen, 'no snapshot seen');
}

/**
 * The whole run: a fresh data dir, the server on a free port, headless Chromium; `body` gets
 * {browser, url, port, dataDir}. Prints the tally and exits non-zero on any failure.
 */
export async function run({ serverArgs = [], startPage = false, prepare = null }, body) {
  for (const sig of ['SIGINT', 'SIGTERM']) {
    process.on(sig, () => { stopServer().finally(() => process.exit(130)); });
  }
  fs.mkdirSync(outDir, { recursive: true });
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lifesim-e2e-'));
  let browser = null;
  const guard = setTimeout(() => {
    console.log('FAIL - the whole run took longer than 5 minutes');
    stopServer().finally(() => process.exit(1));
  }, 300000);
  try {
    expect(fs.existsSync(bin), `no server binary at ${bin} (set LIFESIM_BIN)`);
    if (prepare) prepare(dataDir);
    const port = await freePort();
    const proc = await startServer(port, dataDir, serverArgs, { startPage });
    browser = await chromium.launch({ executablePath: findChromium(), headless: true });
    // The address the server printed: with a widened bind it carries the session token.
    await body({ browser, url: proc.url, port, dataDir });
  } catch (e) {
    failed++;
    console.log(`FAIL - setup: ${e.message}`);
  } finally {
    clearTimeout(guard);
    if (browser) await browser.close().catch(() => {});
    await stopServer();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  if (failed) {
    const tail = serverLog.split('\n').slice(-15).join('\n');
    if (tail.trim()) console.log(`--- last server output ---\n${tail}`);
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

// ---- walking ----------------------------------------------------------------------------

/** Holds the movement stick at (x, y) through the game's own input path. */
export const stick = (page, x, y) => page.evaluate(
  (ev) => fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify([ev]) }).then((r) => r.status),
  { t: 'joystick', x: Math.round(x * 100) / 100, y: Math.round(y * 100) / 100 },
);

/** The camera's forward and right, flattened onto the floor; Y is up, so right is forward turned clockwise seen from above. */
export function cameraAxes(cam) {
  let fx = cam.look[0] - cam.pos[0];
  let fz = cam.look[2] - cam.pos[2];
  const l = Math.hypot(fx, fz) || 1;
  fx /= l;
  fz /= l;
  return { fwd: [fx, fz], right: [-fz, fx] };
}

/** The stick (x right, y forward) that walks along the world direction (dx, dz). */
export function stickFor(cam, dx, dz) {
  const { fwd, right } = cameraAxes(cam);
  const l = Math.hypot(dx, dz) || 1;
  return { x: (dx * right[0] + dz * right[1]) / l, y: (dx * fwd[0] + dz * fwd[1]) / l };
}

/** The enabled, visible proximity-tip button with this text, or null. */
export async function readyTip(page, text) {
  const b = page.locator('[data-wid^="BehaviourCanvas/Tips/"] button.w-button:visible', { hasText: text }).first();
  if (!(await b.count())) return null;
  return (await b.isEnabled()) ? b : null;
}

/**
 * Walks the avatar toward `target()` ([x, z]) until `done()` holds, stepping sideways past what
 * is in the way when it stops getting closer. The stick is let go at the end.
 */
export async function walkUntil(page, target, done, ms, what) {
  const end = Date.now() + ms;
  let best = Infinity;
  let bestAt = Date.now();
  let side = 1;
  let detourUntil = 0;
  try {
    while (!(await done())) {
      const { me, cam } = await page.evaluate(() => ({ me: window.__lifesim.avatarPos(), cam: window.__lifesim.camera() }));
      const [tx, tz] = await target();
      expect(me && cam, 'no avatar or camera on the page');
      const dx = tx - me[0];
      const dz = tz - me[2];
      const d = Math.hypot(dx, dz);
      expect(Date.now() < end, `${what}: not reached after ${ms / 1000} s (closest ${best.toFixed(1)} m, at ${me[0].toFixed(1)}, ${me[2].toFixed(1)})`);
      if (d < best - 0.05) { best = d; bestAt = Date.now(); }
      let s = stickFor(cam, dx, dz);
      if (Date.now() < detourUntil) {
        s = stickFor(cam, -dz * side, dx * side);
      } else if (Date.now() - bestAt > 1200) {
        side = -side;
        detourUntil = Date.now() + 700;
        bestAt = Date.now() + 700;
      }
      const status = await stick(page, s.x, s.y);
      expect(status === 204, `/input answered ${status}`);
      await sleep(100);
    }
  } finally {
    await stick(page, 0, 0);
  }
}

/** Walks through each [x, z] point in turn (within `near` metres), then until `done()` holds. */
export async function walkRoute(page, points, done, ms, what, near = 1.5) {
  for (const p of points) {
    await walkUntil(page, async () => p, async () => {
      const me = await page.evaluate(() => window.__lifesim.avatarPos());
      return me && Math.hypot(me[0] - p[0], me[2] - p[1]) < near;
    }, ms, `${what} (by ${p.join(', ')})`);
  }
}

/**
 * Waits for a message with this text and tells whether it is drawn on top of everything where it
 * stands (messages let taps through, so for the look only it takes them).
 */
export const messageOnTop = (page, text) => page.evaluate((want) => new Promise((resolve) => {
  const end = performance.now() + 5000;
  const look = () => {
    const el = [...document.querySelectorAll('.toast')].find((t) => t.isConnected && t.textContent.includes(want));
    if (el && Number(getComputedStyle(el).opacity) > 0.5) {
      el.style.pointerEvents = 'auto';
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      el.style.pointerEvents = '';
      resolve(hit && el.contains(hit) ? 'top' : `under ${hit?.closest('[data-wid]')?.dataset.wid}`);
    } else if (performance.now() > end) {
      resolve('no message');
    } else {
      requestAnimationFrame(look);
    }
  };
  look();
}), text);

// ---- layout checks of a panel --------------------------------------------------------------

/**
 * The controls of a panel (by default its buttons and inputs; `within` narrows them to some
 * of its parts, e.g. ['Header', 'Buttons']) that are not wholly on screen or sit in a scrolled
 * box: what a player cannot reach without scrolling.
 */
export const offScreen = (page, root, within = ['']) => page.evaluate(([root, within]) => {
  const out = [];
  const sel = within.flatMap((w) => [`[data-wid^="${root}/${w}"] button`, `[data-wid^="${root}/${w}"] input`]).join(', ');
  for (const el of document.querySelectorAll(sel)) {
    if (!el.offsetParent) continue;
    const r = el.getBoundingClientRect();
    let scrolled = false;
    for (let p = el.parentElement; p; p = p.parentElement) if (p.scrollTop > 0) scrolled = true;
    if (!(r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && r.width > 0) || scrolled) {
      out.push(el.closest('[data-wid]').dataset.wid);
    }
  }
  return [...new Set(out)];
}, [root, within]);

/**
 * The labels and buttons of a panel whose boxes overlap another's by more than 2 px; with
 * `sliders` its bars count too (a number drawn over a bar's handle cannot be read).
 */
export const overlaps = (page, root, { sliders = false } = {}) => page.evaluate(([root, sliders]) => {
  const bars = sliders ? [...document.querySelectorAll(`[data-wid^="${root}/"] input[type=range]`)].filter((el) => el.offsetParent) : [];
  const els = [...document.querySelectorAll(`[data-wid^="${root}/"].w-text, [data-wid^="${root}/"] button`)]
    .filter((el) => el.offsetParent && el.textContent.trim()).concat(bars);
  const boxes = els.map((el) => ({ el, id: el.closest('[data-wid]').dataset.wid, r: el.getBoundingClientRect() }));
  const out = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      if (boxes[i].el.contains(boxes[j].el) || boxes[j].el.contains(boxes[i].el)) continue;
      if (boxes[i].id.startsWith(`${boxes[j].id}/`) || boxes[j].id.startsWith(`${boxes[i].id}/`)) continue;
      const a = boxes[i].r;
      const b = boxes[j].r;
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 2 && h > 2) out.push(`${boxes[i].id} × ${boxes[j].id}`);
    }
  }
  return out;
}, [root, sliders]);

// ---- walking to things and photographing them ----------------------------------------------

/** The named object's position on the ground, [x, z], or null when the scene has none. */
export const where = (page, name) => page.evaluate((n) => {
  const p = window.__lifesim.objectWorldPos(n);
  return p ? [p[0], p[2]] : null;
}, name);

/** Shoots the page at 1280×720, then at 844×390, ending at the phone size the runs play at. */
export async function bothSizes(page, label) {
  await page.setViewportSize({ width: 1280, height: 720 });
  await sleep(350);
  await shot(page, `${label}-1280x720`);
  await page.setViewportSize({ width: 844, height: 390 });
  await sleep(350);
  await shot(page, `${label}-844x390`);
}

/** Walks (along `route` first) to the named object until its tip with `text` can be tapped, then taps it. */
export async function walkAndTap(page, object, text, route = []) {
  if (route.length) await walkRoute(page, route, async () => false, 30000, `the way to ${object}`);
  await walkUntil(page, async () => {
    const p = await where(page, object);
    expect(p, `no object "${object}" in the scene`);
    return p;
  }, async () => !!(await readyTip(page, text)), 30000, `the ${text} tip of ${object}`);
  await sleep(300);
  const tip = await readyTip(page, text);
  expect(tip, `the ${text} tip went away`);
  await tip.click();
}

// ---- the behaviour panel, objects with tips, the stream page ------------------------------

const BEHAVIOUR_PANEL = 'BehaviourCanvas/Behavior';

/**
 * Confirms the open behaviour panel and waits for it to close: checks that it names `name`,
 * moves its duration bar to `step` when it has one, and runs `before()` (a screenshot, say) just
 * before the tap.
 */
export async function confirmBehaviour(page, name = '', { step = 0, before = null, timeout = 8000 } = {}) {
  const panel = page.locator(`[data-wid="${BEHAVIOUR_PANEL}"]`);
  await panel.waitFor({ state: 'visible', timeout: 5000 });
  const confirm = page.locator(`[data-wid^="${BEHAVIOUR_PANEL}/"] button.w-button:visible`, { hasText: '确认' }).first();
  await until(async () => (await confirm.count()) && (await confirm.isEnabled()), 5000, 'the confirm button');
  const text = (await panel.innerText()).replace(/\s+/g, ' ');
  expect(text.includes(name), `behaviour panel without "${name}": ${text.slice(0, 120)}`);
  const bar = page.locator(`[data-wid^="${BEHAVIOUR_PANEL}/"][data-wid$="/scrollbar"] input[type=range]`);
  if (step > 0 && (await bar.count()) && (await bar.first().isVisible())) {
    await bar.first().fill(String(step));
    await sleep(300);
  }
  if (before) await before();
  await confirm.click();
  await panel.waitFor({ state: 'hidden', timeout });
}

/**
 * Walks toward `target()` ([x, z]) until the tip `text` can be pressed, and presses it. A message
 * may cover the tip for a few seconds (the press waits for it to go); the avatar may drift out of
 * the area once the stick is let go and the tip fades: it then walks back and tries again.
 */
export async function walkToTip(page, target, text, ms = 40000) {
  for (let i = 0; i < 5; i++) {
    if (!(await readyTip(page, text))) await walkUntil(page, target, async () => !!(await readyTip(page, text)), ms, `the usable ${text} tip`);
    await sleep(300);
    const tip = await readyTip(page, text);
    if (tip && (await tip.click({ timeout: 8000 }).then(() => true, () => false))) return;
  }
  throw new Error(`the ${text} tip never stayed usable`);
}

/** Walks in front of `object` until its tip `text` can be pressed, and presses it. */
export async function useObject(page, object, text) {
  await walkToTip(page, async () => {
    const p = await where(page, object);
    expect(p, `no object "${object}" in the scene`);
    return [p[0], p[1] + 0.9];
  }, text);
}

/** The comments on the stream page `root`: id, text, and whether a reply is shown and can be given. */
export const streamComments = (page, root = 'LiveCanvas/Living') => page.evaluate((r) => [...document.querySelectorAll(`[data-wid^="${r}/Comments/C"]`)]
  .filter((el) => /\/C\d+$/.test(el.dataset.wid))
  .map((el) => {
    const reply = el.querySelector(`[data-wid="${el.dataset.wid}/Reply"]`);
    return { id: el.dataset.wid, text: el.querySelector(`[data-wid="${el.dataset.wid}/Text"]`)?.innerText.trim() ?? '',
      reply: !!reply && !!reply.offsetParent, enabled: !!reply && !reply.disabled };
  }), root);

/** Texts of `root` that show no real number: NaN, undefined, a placeholder, an exponent. */
export const unrealNumbers = (page, root) => page.evaluate((r) => [...document.querySelectorAll(`[data-wid^="${r}/"].w-text, [data-wid^="${r}/"] button`)]
  .filter((el) => el.offsetParent)
  .map((el) => el.textContent.trim())
  .filter((t) => /NaN|undefined|null|Infinity|\{\d\}|e[+-]\d/.test(t)), root);

/**
 * Looks at the screen under `root` at 1280×720 and then 844×390 (where the runs go on): each
 * size photographed as `<label>-WxH`, every control on screen, no overlapping labels, only real
 * numbers. Without a root only the photographs are taken.
 */
export async function lookAtBothSizes(page, root, label) {
  const bad = [];
  for (const [w, h] of [[1280, 720], [844, 390]]) {
    await page.setViewportSize({ width: w, height: h });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await sleep(150);
    await shot(page, `${label}-${w}x${h}`);
    if (!root) continue;
    const off = await offScreen(page, root);
    if (off.length) bad.push(`${w}x${h} off screen: ${off.join(', ')}`);
    const over = await overlaps(page, root, { sliders: true });
    if (over.length) bad.push(`${w}x${h} overlapping: ${over.slice(0, 4).join('; ')}`);
    const odd = await unrealNumbers(page, root);
    if (odd.length) bad.push(`${w}x${h} not a number: ${odd.slice(0, 4).join('; ')}`);
  }
  expect(bad.length === 0, bad.join(' | '));
}
