// End-to-end test of a new game at home: the live HUD clock, the status screen that pauses time,
// walking to the bed and sleeping through a chosen number of hours.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/home.mjs
// It tests the client as built in dist/ (npm run build).
import { check, expect, openGame, run, shot, sleep, until } from './lib.mjs';

const CLOCK = 'HudCanvas/Hud/Clock';
const STATUS = 'HudCanvas/Status';
const PANEL = 'BehaviourCanvas/Behavior';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const textOf = async (page, id) => (await wid(page, id).textContent())?.trim() ?? '';

/** Minutes since midnight of an "HH:MM" clock text, or NaN. */
function minutes(text) {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text);
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
}
const minutesBetween = (a, b) => (((minutes(b) - minutes(a)) % 1440) + 1440) % 1440;

/** What every property row on the open status screen says, by row id. */
const statusRows = (page) => page.evaluate((root) => {
  const rows = {};
  for (const el of document.querySelectorAll(`[data-wid^="${root}/Body/"] button.w-button`)) {
    if (el.offsetParent) rows[el.dataset.wid] = el.textContent.trim();
  }
  return rows;
}, STATUS);

/** What the HUD shows apart from the clock: money, action points and the like. */
const hudTexts = (page) => page.evaluate(() => {
  const out = {};
  for (const el of document.querySelectorAll('[data-wid^="HudCanvas/Hud/"].w-text')) {
    if (el.offsetParent && !el.dataset.wid.endsWith('/Clock')) out[el.dataset.wid] = el.textContent.trim();
  }
  return out;
});

const stick = (page, x, y) => page.evaluate(
  (ev) => fetch('/input', { method: 'POST', body: JSON.stringify([ev]) }).then((r) => r.status),
  { t: 'joystick', x: Math.round(x * 100) / 100, y: Math.round(y * 100) / 100 },
);

/** The camera's forward and right, flattened onto the floor; Y is up, so right is forward turned clockwise seen from above. */
function cameraAxes(cam) {
  let fx = cam.look[0] - cam.pos[0];
  let fz = cam.look[2] - cam.pos[2];
  const l = Math.hypot(fx, fz) || 1;
  fx /= l;
  fz /= l;
  return { fwd: [fx, fz], right: [-fz, fx] };
}

/** The stick (x right, y forward) that walks along the world direction (dx, dz). */
function stickFor(cam, dx, dz) {
  const { fwd, right } = cameraAxes(cam);
  const l = Math.hypot(dx, dz) || 1;
  return { x: (dx * right[0] + dz * right[1]) / l, y: (dx * fwd[0] + dz * fwd[1]) / l };
}

/** The enabled, visible tip button with this text, or null. */
async function readyTip(page, text) {
  const b = page.locator('[data-wid^="BehaviourCanvas/Tips/"] button.w-button:visible', { hasText: text }).first();
  if (!(await b.count())) return null;
  return (await b.isEnabled()) ? b : null;
}

const list = (o) => Object.entries(o).map(([k, v]) => `${k.split('/').pop()}=${v}`).join(', ');

run({}, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });

  let statusBefore = {};
  let hudBefore = {};
  let chosenMinutes = NaN;
  let clockBeforeSleep = '';

  await check('a new game opens at home', page, async () => {
    await openGame(page, url);
    const scene = await page.evaluate(() => ({ bed: window.__lifesim.objectWorldPos('Bed'), avatar: window.__lifesim.avatarPos() }));
    expect(scene.avatar, 'no avatar');
    expect(scene.bed, 'no object named Bed in the scene');
  });

  await check('HUD clock is shown and runs', page, async () => {
    const clock = wid(page, CLOCK);
    await clock.waitFor({ state: 'visible', timeout: 5000 });
    const first = await textOf(page, CLOCK);
    expect(!Number.isNaN(minutes(first)), `clock reads "${first}", not HH:MM`);
    await sleep(4000);
    const later = await textOf(page, CLOCK);
    const ran = minutesBetween(first, later);
    // One game minute per real second; a little slack for the frame the text came in.
    expect(ran >= 2 && ran <= 8, `clock went ${first} → ${later} in 4 s`);
    hudBefore = await hudTexts(page);
    await shot(page, 'home-hud');
  });

  await check('status screen lists every value and stops the clock', page, async () => {
    const btn = wid(page, 'HudCanvas/Hud/StatusBtn');
    expect((await btn.textContent()).includes('状态'), 'the status button does not read 状态');
    await btn.click();
    await wid(page, STATUS).waitFor({ state: 'visible', timeout: 3000 });
    await sleep(500);
    statusBefore = await statusRows(page);
    const texts = Object.values(statusBefore);
    expect(texts.length === 33, `status screen shows ${texts.length} values, not 33`);
    const blank = Object.keys(statusBefore).filter((k) => !statusBefore[k]);
    expect(blank.length === 0, `rows without text: ${blank.join(', ')}`);
    for (const name of ['体力', '金钱', '心情']) {
      expect(texts.some((t) => t.includes(name)), `no row mentions ${name}`);
    }
    const held = await textOf(page, CLOCK);
    await sleep(3000);
    const still = await textOf(page, CLOCK);
    expect(held === still, `clock ran from ${held} to ${still} with the status screen open`);
    await shot(page, 'home-status');
    await wid(page, `${STATUS}/Header/Close`).click();
    await wid(page, STATUS).waitFor({ state: 'hidden', timeout: 3000 });
    // Time runs again once it is closed.
    await until(async () => (await textOf(page, CLOCK)) !== still, 4000, 'the clock to run again');
  });

  await check('the stick walks the way the camera sees it', page, async () => {
    // Short pushes, so nothing in the room is in the way; forward first, away from the wall behind.
    const pushes = [[0, 1, 'forward', 700], [-1, 0, 'left', 300], [1, 0, 'right', 300], [0, -1, 'back', 300]];
    const wrong = [];
    for (const [x, y, what, ms] of pushes) {
      const { fwd, right } = cameraAxes(await page.evaluate(() => window.__lifesim.camera()));
      const a = await page.evaluate(() => window.__lifesim.avatarPos());
      await stick(page, x, y);
      await sleep(ms);
      await stick(page, 0, 0);
      await sleep(300);
      const b = await page.evaluate(() => window.__lifesim.avatarPos());
      const want = [fwd[0] * y + right[0] * x, fwd[1] * y + right[1] * x];
      const along = (b[0] - a[0]) * want[0] + (b[2] - a[2]) * want[1];
      if (along < 0.3) wrong.push(`${what} (${x}, ${y}) went ${along.toFixed(2)} m that way, moved x ${(b[0] - a[0]).toFixed(2)} z ${(b[2] - a[2]).toFixed(2)}`);
    }
    expect(wrong.length === 0, wrong.join('; '));
  });

  await check('walks to the bed until its sleep tip can be tapped', page, async () => {
    const hook = () => page.evaluate(() => ({
      me: window.__lifesim.avatarPos(),
      bed: window.__lifesim.objectWorldPos('Bed'),
      cam: window.__lifesim.camera(),
    }));
    const end = Date.now() + 40000;
    let best = Infinity;
    let bestAt = Date.now();
    let side = 1;
    let detourUntil = 0;
    try {
      while (!(await readyTip(page, '睡觉'))) {
        expect(Date.now() < end, `no usable 睡觉 tip after 40 s (closest ${best.toFixed(2)} m from the bed)`);
        const { me, bed, cam } = await hook();
        const dx = bed[0] - me[0];
        const dz = bed[2] - me[2];
        const d = Math.hypot(dx, dz);
        if (d < best - 0.05) { best = d; bestAt = Date.now(); }
        let s = stickFor(cam, dx, dz);
        if (Date.now() < detourUntil) {
          // Sideways past whatever is in the way.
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
    await sleep(600);
    const a = await page.evaluate(() => window.__lifesim.avatarPos());
    await sleep(500);
    const b = await page.evaluate(() => window.__lifesim.avatarPos());
    expect(Math.hypot(a[0] - b[0], a[2] - b[2]) < 0.05, 'the avatar keeps walking after the stick is released');
    expect(await readyTip(page, '睡觉'), 'the 睡觉 tip went away after stopping');
  });

  await check('sleep panel opens and takes a longer duration', page, async () => {
    const tip = await readyTip(page, '睡觉');
    expect(tip, 'no usable 睡觉 tip');
    await tip.click();
    await wid(page, PANEL).waitFor({ state: 'visible', timeout: 3000 });
    const range = page.locator(`[data-wid^="${PANEL}/"] .w-slider input[type=range]:visible`).first();
    expect(await range.count(), 'the panel has no visible duration slider');
    // The duration line, "时长：6时（14:19）": the amount, then when it would end.
    const time = async () => (await page.locator(`[data-wid^="${PANEL}/"].w-text`, { hasText: '时长' }).first().textContent({ timeout: 2000 })).trim();
    const before = { v: Number(await range.inputValue()), time: await time() };
    const [min, max] = await range.evaluate((r) => [Number(r.min), Number(r.max)]);
    expect(before.v < max, `the slider already sits at its end (${before.v} of ${min}..${max})`);
    // Two steps up by keyboard: the range's own step, or a fifth of it when it has none.
    await range.focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    // Past the client's hold time the value shown is the server's.
    await sleep(1200);
    const v = Number(await range.inputValue());
    const after = await time();
    expect(v > before.v, `slider went back to ${v} (was ${before.v}, range ${min}..${max})`);
    expect(after !== before.time, `the duration text stayed "${after}"`);
    const amount = /(\d+)\s*(小?时|分)/.exec(after);
    expect(amount, `duration text "${after}" names no hours or minutes`);
    chosenMinutes = Number(amount[1]) * (amount[2] === '分' ? 1 : 60);
    const panelText = (await wid(page, PANEL).innerText()).replace(/\s+/g, ' ');
    const changes = ['体力', '睡意', '疲劳'].map((k) => (new RegExp(`${k}[^ ]*\\s*[-+]?\\d+`).exec(panelText) ?? [`${k}: -`])[0]);
    console.log(`# panel: duration "${before.time}" → "${after}"; ${changes.join('; ')}`);
    await shot(page, 'home-behaviour');
  });

  await check('confirming sleeps through the chosen hours in one step', page, async () => {
    const confirm = page.locator(`[data-wid^="${PANEL}/"] button.w-button:visible`, { hasText: '确认' }).first();
    expect(await confirm.count(), 'the panel has no 确认 button');
    expect(await confirm.isEnabled(), 'the 确认 button cannot be tapped');
    clockBeforeSleep = await textOf(page, CLOCK);
    await confirm.click();
    let last = clockBeforeSleep;
    let jump = 0;
    await until(async () => {
      const now = await textOf(page, CLOCK);
      const step = minutesBetween(last, now);
      if (step > 30) jump = step;
      last = now;
      return jump > 0;
    }, 8000, `the clock to jump from ${clockBeforeSleep}`);
    console.log(`# clock ${clockBeforeSleep} → ${last}, one step of ${jump} min`);
    expect(chosenMinutes > 30, `no duration over 30 minutes was chosen (${chosenMinutes})`);
    // A minute may tick between the last reading and the jump.
    expect(jump >= chosenMinutes && jump <= chosenMinutes + 5, `clock jumped ${jump} min (${clockBeforeSleep} → ${last}) for ${chosenMinutes} min of sleep`);
    await wid(page, PANEL).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('sleeping changed the character', page, async () => {
    // A dream or nightmare may be told first; read it through.
    for (let i = 0; i < 5; i++) {
      const next = page.locator('[data-wid="BehaviourCanvas/Dialog/Next"]:visible');
      if (!(await next.count())) break;
      await next.click();
      await sleep(400);
    }
    const hudAfter = await hudTexts(page);
    await wid(page, 'HudCanvas/Hud/StatusBtn').click();
    await wid(page, STATUS).waitFor({ state: 'visible', timeout: 3000 });
    await sleep(500);
    const statusAfter = await statusRows(page);
    await shot(page, 'home-status-after');
    await wid(page, `${STATUS}/Header/Close`).click();
    const diff = (a, b) => Object.fromEntries(Object.keys(b).filter((k) => a[k] !== b[k]).map((k) => [k, `${a[k]} → ${b[k]}`]));
    const hudChanged = diff(hudBefore, hudAfter);
    const statusChanged = diff(statusBefore, statusAfter);
    console.log(`# changed: ${list(hudChanged) || 'nothing on the HUD'}; ${list(statusChanged) || 'nothing on the status screen'}`);
    expect(Object.keys(hudChanged).length + Object.keys(statusChanged).length > 0, 'no value on the HUD or the status screen changed');
  });

  await check('no errors in the page', null, async () => {
    expect(errors.length === 0, errors.slice(0, 3).join(' | '));
  });
  await context.close();
});
