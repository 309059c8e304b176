// End-to-end smoke test: starts the game server, plays the demo flows in the system Chromium at
// a desktop and a phone-landscape size, and saves screenshots to e2e/out/.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data CHROMIUM=/usr/bin/chromium node e2e/smoke.mjs
// It tests the client as built in dist/ (npm run build).
import { buttonWith, check, expect, openGame, run, shot, sleep, startServer, stopServer, until } from './lib.mjs';

// Messages are told apart by their widget ids: counting them races with older ones leaving.
const toastIds = (page, kind) => page.locator(`.toast-${kind}:visible`).evaluateAll((els) => els.map((e) => e.dataset.wid));
const newToasts = async (page, kind, before) => (await toastIds(page, kind)).filter((id) => !before.includes(id));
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

/** Clicks 警告 and waits for the warning it brings: the server took input and sent the change. */
async function serverAnswers(page) {
  const btn = await buttonWith(page, '警告');
  expect(btn, 'no visible button with the text 警告');
  const before = await toastIds(page, 'warn');
  await btn.click();
  await until(async () => (await newToasts(page, 'warn', before)).length > 0, 5000, 'the server to answer a click');
}

async function runViewport(browser, url, name, options) {
  const phone = name === 'phone';
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });

  await check(`${name}: loads and draws the scene`, page, async () => {
    await openGame(page, url);
    await until(() => page.evaluate(() => window.__lifesim.framesDrawn > 2), 10000, 'frames drawn');
    const box = await page.locator('#view canvas').boundingBox();
    expect(box && box.width >= options.viewport.width - 1 && box.height >= options.viewport.height - 1, 'canvas does not fill the window');
    await shot(page, `${name}-01-open`);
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
    // Letting go stops it: it comes to rest, and stays there.
    let rest = await avatarPos(page);
    await until(async () => {
      const p = await avatarPos(page);
      const still = dist(p, rest) < 0.01;
      rest = p;
      return still;
    }, 3000, 'the avatar to stop after release');
    // Proof that the server is answering before the avatar is found not to have moved.
    await serverAnswers(page);
    const later = await avatarPos(page);
    expect(dist(rest, later) < 0.05, `the avatar keeps moving after release (${rest} → ${later})`);
  });

  await check(`${name}: a warning pops up and leaves by itself`, page, async () => {
    const btn = await buttonWith(page, '警告');
    expect(btn, 'no visible button with the text 警告');
    const before = await toastIds(page, 'warn');
    await btn.click();
    const [shown] = await until(async () => {
      const fresh = await newToasts(page, 'warn', before);
      return fresh.length ? fresh : null;
    }, 5000, 'a warning message');
    await shot(page, `${name}-03-warning`);
    await until(async () => !(await toastIds(page, 'warn')).includes(shown), 15000, 'the warning to leave');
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
    const infos = await toastIds(page, 'info');
    await dlg.cancel.click();
    await dlg.cancel.waitFor({ state: 'hidden', timeout: 3000 });
    // Input is taken in order: once a later click is answered, a result would have shown.
    await serverAnswers(page);
    expect((await newToasts(page, 'info', infos)).length === 0, 'cancelling showed a result message');

    // Esc closes the dialog on top, again without a result.
    dlg = await open();
    await page.keyboard.press('Escape');
    await dlg.cancel.waitFor({ state: 'hidden', timeout: 3000 });
    await serverAnswers(page);
    expect((await newToasts(page, 'info', infos)).length === 0, 'Esc showed a result message');

    dlg = await open();
    await dlg.confirm.click();
    await dlg.confirm.waitFor({ state: 'hidden', timeout: 3000 });
    await until(async () => (await newToasts(page, 'info', infos)).length > 0, 5000, 'an info message after confirming');
    await shot(page, `${name}-05-confirmed`);
  });

  await check(`${name}: slider follows a drag and keeps its value`, page, async () => {
    const range = page.locator('.w-slider input[type=range]:visible').first();
    expect(await range.count(), 'no visible slider');
    const box = await range.boundingBox();
    const [min, max] = await range.evaluate((r) => [Number(r.min), Number(r.max)]);
    const y = box.y + box.height / 2;
    const label = page.locator('[data-wid$="/VolumeLabel"]');
    const percent = async () => Number(/(\d+)%/.exec((await label.textContent()) ?? '')?.[1]);
    // Drag away from where it stands, so that where it ends can only be the drag's doing.
    const before = await percent();
    const [from, to] = before > 50 ? [0.85, 0.2] : [0.15, 0.8];
    await page.mouse.move(box.x + box.width * from, y);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) {
      await page.mouse.move(box.x + box.width * (from + ((to - from) * i) / 8), y);
      await sleep(30);
    }
    await page.mouse.up();
    // The server took the dragged value (its label says so) and the slider settles on it.
    await until(async () => {
      const taken = await percent();
      const shown = (100 * (Number(await range.inputValue()) - min)) / (max - min || 1);
      return Math.abs(taken - 100 * to) <= 8 && Math.abs(shown - taken) < 1;
    }, 5000, `the slider and the server's label to agree near ${100 * to}% (was ${before}%)`);
    await shot(page, `${name}-06-slider`);
  });

  await check(`${name}: typed text stays plain text`, page, async () => {
    const input = page.locator('input.w-input:visible').first();
    expect(await input.count(), 'no visible input field');
    // A closing tag in another case, after a letter whose lower case is longer than itself.
    const typed = 'İ</NOPARSE>';
    await input.click();
    await input.fill('');
    await input.pressSequentially(typed);
    await input.press('Enter');
    // The demo greets the name in a message: it must read exactly as typed.
    await until(
      () => page.evaluate((t) => [...document.querySelectorAll('.w-text')].some((e) => e.textContent.includes(t)), typed),
      2500, 'a message repeating the typed name literally',
    );
    expect((await input.inputValue()) === typed, `input now shows "${await input.inputValue()}"`);
    // Server text only ever becomes text nodes and styled spans, never elements of its own.
    const tags = await page.evaluate(() => [...new Set([...document.querySelectorAll('#ui *')].map((e) => e.localName))]);
    // A canvas is the scratch card's cover, drawn by the client, not made from text.
    const odd = tags.filter((t) => !['div', 'span', 'button', 'input', 'svg', 'path', 'circle', 'polygon', 'canvas'].includes(t));
    expect(odd.length === 0, `unexpected elements in the interface: ${odd.join(', ')}`);
    await shot(page, `${name}-07-input`);
  });

  await check(`${name}: no errors in the page`, null, async () => {
    expect(errors.length === 0, errors.slice(0, 3).join(' | '));
  });
  return { context, page };
}

// Closing a page tells the game to quit, so the desktop page stays open until the end.
run({ serverArgs: ['--scene', 'Demo'] }, async ({ browser, url, port, dataDir }) => {
  const desktop = await runViewport(browser, url, 'desktop', { viewport: { width: 1280, height: 720 } });
  const phone = await runViewport(browser, url, 'phone', { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });

  await check('reconnects after the server restarts', phone.page, async () => {
    const page = phone.page;
    await stopServer();
    await page.locator('#banner').waitFor({ state: 'visible', timeout: 8000 });
    await shot(page, 'phone-08-disconnected');
    await startServer(port, dataDir, ['--scene', 'Demo']);
    await page.locator('#banner').waitFor({ state: 'hidden', timeout: 15000 });
    expect(await avatarPos(page), 'no avatar after reconnecting');
    // The new stream carries changes, and input reaches the new server.
    await serverAnswers(page);
  });
  await phone.context.close();
  await desktop.context.close();
});

