// End-to-end smoke test: starts the game server, plays the demo flows in the system Chromium at
// a desktop and a phone-landscape size, and saves screenshots to e2e/out/.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data CHROMIUM=/usr/bin/chromium node e2e/smoke.mjs
// It tests the client as built in dist/ (npm run build).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const webDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const repo = path.dirname(webDir);
const outDir = path.join(webDir, 'e2e', 'out');
const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
const client = path.join(webDir, 'dist');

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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the game server --------------------------------------------------------------------

let server = null;
let serverLog = '';

async function startServer(port, dataDir) {
  const proc = spawn(bin, ['--port', String(port), '--data-dir', dataDir, '--content', content, '--client', client, '--scene', 'Demo'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  server = proc;
  const ready = `lifesim: http://127.0.0.1:${port}/`;
  await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`server did not print "${ready}" within 30 s`)), 30000);
    proc.stdout.on('data', (d) => {
      out += d;
      serverLog += d;
      if (out.split('\n').some((l) => l.trim().startsWith(ready))) {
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

async function stopServer() {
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

// ---- checks -----------------------------------------------------------------------------

let passed = 0;
let failed = 0;

async function check(name, page, fn) {
  try {
    await fn();
    passed++;
    console.log(`ok - ${name}`);
  } catch (e) {
    failed++;
    console.log(`FAIL - ${name}: ${e.message.split('\n')[0]}`);
    if (page) await shot(page, `FAIL-${name}`).catch(() => {});
  }
}

function expect(cond, message) {
  if (!cond) throw new Error(message);
}

async function shot(page, label) {
  const file = path.join(outDir, `${label.replace(/[^\p{L}\p{N}_-]+/gu, '_')}.png`);
  await page.screenshot({ path: file });
  return file;
}

async function until(fn, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(100);
  }
}

/** The visible button whose text contains `text`, outside any dialog, or null. */
async function buttonWith(page, text, { inDialog = false } = {}) {
  const all = page.locator('button.w-button:visible', { hasText: text });
  const n = await all.count();
  for (let i = 0; i < n; i++) {
    const b = all.nth(i);
    const modal = await b.evaluate((el) => !!el.closest('.w-modal'));
    if (modal === inDialog) return b;
  }
  return null;
}

const toastCount = (page, kind) => page.locator(`.toast${kind ? '-' + kind : ''}:visible`).count();
const avatarPos = (page) => page.evaluate(() => window.__lifesim.avatarPos());
const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

/** Walks forward (dir 1) or back (dir -1): W/S on the desktop, the on-screen stick on the phone. */
async function holdJoystick(page, phone, ms, dir) {
  if (!phone) {
    const key = dir > 0 ? 'w' : 's';
    await page.keyboard.down(key);
    await sleep(ms);
    await page.keyboard.up(key);
    return;
  }
  // A finger down on the left half, pushed up or down, held, released.
  const vp = page.viewportSize();
  const x = Math.round(vp.width * 0.18);
  const y = Math.round(vp.height * 0.6);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  for (let i = 1; i <= 6; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y - dir * i * 10, id: 1 }] });
    await sleep(16);
  }
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function runViewport(browser, url, name, options) {
  const phone = name === 'phone';
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });

  await check(`${name}: loads and draws the scene`, page, async () => {
    await page.goto(url, { waitUntil: 'load' });
    await page.locator('#loading').waitFor({ state: 'hidden', timeout: 20000 });
    const hook = await page.evaluate(() => ({ seen: window.__lifesim.snapshotSeen, seq: window.__lifesim.lastSeq }));
    expect(hook.seen, 'no snapshot seen');
    await until(() => page.evaluate(() => window.__lifesim.framesDrawn > 2), 10000, 'frames drawn');
    const box = await page.locator('#view canvas').boundingBox();
    expect(box && box.width >= options.viewport.width - 1 && box.height >= options.viewport.height - 1, 'canvas does not fill the window');
    await sleep(800);
    const file = await shot(page, `${name}-01-open`);
    // A blank or single-colour frame compresses to almost nothing.
    expect(fs.statSync(file).size > 30000, `screenshot looks empty (${fs.statSync(file).size} bytes)`);
  });

  await check(`${name}: joystick moves the avatar`, page, async () => {
    // Forward first; a wall may be in the way (an earlier run walked up to it), then back.
    let after = null;
    for (const dir of [1, -1]) {
      const before = await avatarPos(page);
      expect(before, 'no avatar in the scene');
      await holdJoystick(page, phone, 1000, dir);
      after = await until(async () => {
        const p = await avatarPos(page);
        return p && dist(p, before) > 0.3 ? p : null;
      }, 2000, 'the avatar to move').catch(() => null);
      if (after) break;
    }
    expect(after, 'the avatar did not move forward or back');
    await shot(page, `${name}-02-moved`);
    // Letting go stops it: it should not keep drifting.
    await sleep(700);
    const rest = await avatarPos(page);
    await sleep(500);
    const later = await avatarPos(page);
    expect(dist(rest, later) < 0.05, `the avatar keeps moving after release (${after} → ${later})`);
  });

  await check(`${name}: a warning pops up and leaves by itself`, page, async () => {
    const btn = await buttonWith(page, '警告');
    expect(btn, 'no visible button with the text 警告');
    const before = await toastCount(page, 'warn');
    await btn.click();
    await until(async () => (await toastCount(page, 'warn')) > before, 3000, 'a warning message');
    await shot(page, `${name}-03-warning`);
    await until(async () => (await toastCount(page, 'warn')) <= before, 15000, 'the warning to leave');
  });

  await check(`${name}: confirmation dialog cancels, closes on Esc and confirms`, page, async () => {
    const open = async () => {
      const btn = await buttonWith(page, '确认');
      expect(btn, 'no visible button with the text 确认');
      await btn.click();
      const cancel = page.getByRole('button', { name: /^\s*取消/ }).filter({ visible: true }).first();
      await cancel.waitFor({ state: 'visible', timeout: 3000 });
      const cancelId = await cancel.getAttribute('data-wid');
      // The dialog's own confirm button is the one that sits closest to its cancel button.
      const confirmId = await page.evaluate((cid) => {
        const common = (a, b) => { let i = 0; while (i < a.length && a[i] === b[i]) i++; return i; };
        let best = null;
        for (const el of document.querySelectorAll('button.w-button')) {
          if (!el.offsetParent || !/^\s*确认/.test(el.textContent)) continue;
          if (!best || common(el.dataset.wid, cid) > common(best, cid)) best = el.dataset.wid;
        }
        return best;
      }, cancelId);
      expect(confirmId, 'the dialog has no button starting with 确认');
      const question = await page.evaluate((cid) => {
        const dialog = document.querySelector(`[data-wid="${CSS.escape(cid)}"]`).closest('.w-modal, .c-card, .w-panel');
        return [...(dialog?.closest('.w-modal') ?? dialog).querySelectorAll('.w-text')].map((t) => t.textContent).join('').trim();
      }, cancelId);
      expect(question.length > 0, 'the dialog shows no question');
      return { cancel, confirm: page.locator(`[data-wid="${confirmId}"]`) };
    };

    let dlg = await open();
    await shot(page, `${name}-04-confirm-dialog`);
    const infos = await toastCount(page, 'info');
    await dlg.cancel.click();
    await dlg.cancel.waitFor({ state: 'hidden', timeout: 3000 });
    await sleep(1200);
    expect((await toastCount(page, 'info')) === infos, 'cancelling showed a result message');

    // Esc closes the dialog on top, again without a result.
    dlg = await open();
    await page.keyboard.press('Escape');
    await dlg.cancel.waitFor({ state: 'hidden', timeout: 3000 });
    await sleep(600);
    expect((await toastCount(page, 'info')) === infos, 'Esc showed a result message');

    dlg = await open();
    await dlg.confirm.click();
    await dlg.confirm.waitFor({ state: 'hidden', timeout: 3000 });
    await until(async () => (await toastCount(page, 'info')) > infos, 3000, 'an info message after confirming');
    await shot(page, `${name}-05-confirmed`);
  });

  await check(`${name}: slider follows a drag and keeps its value`, page, async () => {
    const range = page.locator('.w-slider input[type=range]:visible').first();
    expect(await range.count(), 'no visible slider');
    const box = await range.boundingBox();
    const [min, max] = await range.evaluate((r) => [Number(r.min), Number(r.max)]);
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.15, y);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) {
      await page.mouse.move(box.x + box.width * (0.15 + (0.7 * i) / 8), y);
      await sleep(30);
    }
    await page.mouse.up();
    // Past the client's hold time the value shown is the server's.
    await sleep(1200);
    const v = Number(await range.inputValue());
    const f = (v - min) / (max - min || 1);
    expect(f > 0.6, `slider went back to ${v} (range ${min}..${max})`);
    await shot(page, `${name}-06-slider`);
  });

  await check(`${name}: typed text stays plain text`, page, async () => {
    const input = page.locator('input.w-input:visible').first();
    expect(await input.count(), 'no visible input field');
    const typed = '小明<b>&amp;';
    await input.click();
    await input.fill('');
    await input.pressSequentially(typed);
    await input.press('Enter');
    // The demo greets the name in a message: it must read exactly as typed.
    await until(
      () => page.evaluate((t) => [...document.querySelectorAll('.w-text')].some((e) => e.textContent.includes(t)), typed),
      2500, 'a message repeating the typed name literally',
    );
    await sleep(500);
    expect((await input.inputValue()) === typed, `input now shows "${await input.inputValue()}"`);
    // Server text only ever becomes text nodes and styled spans, never elements of its own.
    const tags = await page.evaluate(() => [...new Set([...document.querySelectorAll('#ui *')].map((e) => e.localName))]);
    const odd = tags.filter((t) => !['div', 'span', 'button', 'input', 'svg', 'path', 'circle', 'polygon'].includes(t));
    expect(odd.length === 0, `unexpected elements in the interface: ${odd.join(', ')}`);
    await shot(page, `${name}-07-input`);
  });

  await check(`${name}: no errors in the page`, null, async () => {
    expect(errors.length === 0, errors.slice(0, 3).join(' | '));
  });
  return { context, page };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lifesim-e2e-'));
  let browser = null;
  const guard = setTimeout(() => {
    console.log('FAIL - the whole run took longer than 5 minutes');
    stopServer().finally(() => process.exit(1));
  }, 300000);
  try {
    expect(fs.existsSync(bin), `no server binary at ${bin} (set LIFESIM_BIN)`);
    const port = await freePort();
    await startServer(port, dataDir);
    const url = `http://127.0.0.1:${port}/`;
    browser = await chromium.launch({ executablePath: findChromium(), headless: true });

    // Closing a page tells the game to quit, so the desktop page stays open until the end.
    const desktop = await runViewport(browser, url, 'desktop', { viewport: { width: 1280, height: 720 } });
    const phone = await runViewport(browser, url, 'phone', { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });

    await check('reconnects after the server restarts', phone.page, async () => {
      const page = phone.page;
      await stopServer();
      await page.locator('#banner').waitFor({ state: 'visible', timeout: 8000 });
      await shot(page, 'phone-08-disconnected');
      const seqBefore = await page.evaluate(() => window.__lifesim.lastSeq);
      await startServer(port, dataDir);
      await page.locator('#banner').waitFor({ state: 'hidden', timeout: 15000 });
      const hook = await page.evaluate(() => ({ seq: window.__lifesim.lastSeq, avatar: window.__lifesim.avatarPos() }));
      expect(hook.avatar, 'no avatar after reconnecting');
      expect(typeof hook.seq === 'number' && hook.seq >= 0, `bad sequence number ${hook.seq} (was ${seqBefore})`);
      expect((await page.locator('[data-wid]').count()) > 0, 'no interface after reconnecting');
    });
    await phone.context.close();
    await desktop.context.close();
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

for (const sig of ['SIGINT', 'SIGTERM']) {
  process.on(sig, () => { stopServer().finally(() => process.exit(130)); });
}
main();
