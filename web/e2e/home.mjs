// End-to-end test of a new game at home: the first-run hint, the live HUD clock, the status screen
// that pauses time and stacks its info card on top, messages above every panel, walking to the
// bed, the sleep panel's landscape layout at both screen sizes, and sleeping through a chosen
// number of hours with every previewed value coming true.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/home.mjs
// It tests the client as built in dist/ (npm run build).
import { cameraAxes, check, expect, messageOnTop, openGame, readyTip, run, shot, sleep, stick, until, walkUntil } from './lib.mjs';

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

/** What every property row on the open status screen says, by row id (the illness bars below
 * them are the health screen's own). */
const statusRows = (page) => page.evaluate((root) => {
  const rows = {};
  for (const el of document.querySelectorAll(`button.w-button:is([data-wid^="${root}/Body/Props/"], [data-wid^="${root}/Body/Ills/"])`)) {
    if (el.offsetParent) rows[el.dataset.wid] = el.textContent.trim();
  }
  return rows;
}, STATUS);

/** Every previewed change row of the open panel: name → the result it shows in brackets. */
const previewRows = (page) => page.evaluate((root) => {
  const rows = {};
  for (const el of document.querySelectorAll(`[data-wid^="${root}/"][data-wid*="Content/Row"]`)) {
    if (!el.offsetParent || !/Content\/Row\d+$/.test(el.dataset.wid)) continue;
    const name = el.querySelector(`[data-wid="${el.dataset.wid}/Name"]`)?.textContent.trim();
    const value = el.querySelector(`[data-wid="${el.dataset.wid}/Value"]`)?.textContent.trim() ?? '';
    const result = /\((-?\d+)\)/.exec(value);
    if (name && result) rows[name] = Number(result[1]);
  }
  return rows;
}, PANEL);

/** Each status row as name → value. */
const statusValues = (page) => page.evaluate((root) => {
  const out = {};
  for (const el of document.querySelectorAll(`button.w-button:is([data-wid^="${root}/Body/Props/"], [data-wid^="${root}/Body/Ills/"])`)) {
    const id = el.dataset.wid;
    const name = el.querySelector(`[data-wid="${id}/Name"]`)?.textContent.trim();
    const value = el.querySelector(`[data-wid="${id}/Value"]`)?.textContent.trim();
    if (name && value !== undefined) out[name] = Number(value);
  }
  return out;
}, STATUS);

/** Starts recording every text the panel's duration line and rows show, frame by frame. */
const recordPanelTexts = (page) => page.evaluate((root) => {
  const seen = new Set();
  const note = () => {
    for (const el of document.querySelectorAll(`[data-wid^="${root}/"].w-text`)) {
      const id = el.dataset.wid;
      // The end time follows the clock while the panel is open; the step is what must not stray.
      if (id.endsWith('/TimeText') || id.endsWith('/Value')) seen.add(`${id}=${el.textContent.trim().replace(/（\d+:\d+）/, '')}`);
    }
  };
  note();
  const obs = new MutationObserver(note);
  obs.observe(document.querySelector(`[data-wid="${root}"]`), { subtree: true, childList: true, characterData: true });
  window.__panelTexts = { seen, stop: () => { obs.disconnect(); note(); return [...seen]; } };
}, PANEL);
const panelTextsNow = (page) => page.evaluate((root) => {
  const out = [];
  for (const el of document.querySelectorAll(`[data-wid^="${root}/"].w-text`)) {
    const id = el.dataset.wid;
    if (id.endsWith('/TimeText') || id.endsWith('/Value')) out.push(`${id}=${el.textContent.trim().replace(/（\d+:\d+）/, '')}`);
  }
  return out;
}, PANEL);

/**
 * How the open panel sits on this screen: its buttons inside the screen and the card, the card
 * not scrolling, no scrolling box around the slider, and no two labels on top of each other.
 */
const panelLayout = (page) => page.evaluate((root) => {
  const problems = [];
  const panel = document.querySelector(`[data-wid="${root}"]`);
  const card = panel?.classList.contains('w-panel') ? panel : panel?.querySelector('.w-panel');
  if (!card) return ['no panel card'];
  const vw = window.innerWidth;
  const vh = window.innerHeight;
  const c = card.getBoundingClientRect();
  if (card.scrollHeight > card.clientHeight + 1) problems.push(`the card scrolls (${card.scrollHeight} > ${card.clientHeight})`);
  for (const text of ['取消', '确认']) {
    const b = [...card.querySelectorAll('button.w-button')].find((el) => el.offsetParent && el.textContent.trim() === text);
    if (!b) { problems.push(`no ${text} button`); continue; }
    const r = b.getBoundingClientRect();
    if (r.top < 0 || r.left < 0 || r.bottom > vh || r.right > vw) problems.push(`${text} is off the screen (${r.left},${r.top}..${r.right},${r.bottom})`);
    if (r.top < c.top - 1 || r.bottom > c.bottom + 1) problems.push(`${text} is cut off by the card`);
    const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!hit || !b.contains(hit)) problems.push(`${text} is covered`);
  }
  const range = card.querySelector('input[type=range]');
  if (range && range.offsetParent) {
    for (let p = range.parentElement; p && p !== card.parentElement; p = p.parentElement) {
      const st = getComputedStyle(p);
      if (/(auto|scroll)/.test(st.overflowY) && p.scrollHeight > p.clientHeight + 1) problems.push(`the slider sits in a scrolling box (${p.dataset.wid})`);
    }
  }
  const labels = [...card.querySelectorAll('.w-body, .w-label')].filter((el) => el.offsetParent && el.textContent.trim());
  const boxes = labels.map((el) => [el, el.getBoundingClientRect()]);
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const [ea, a] = boxes[i];
      const [eb, b] = boxes[j];
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 2 && h > 2) problems.push(`"${ea.textContent.trim()}" overlaps "${eb.textContent.trim()}"`);
    }
  }
  return problems;
}, PANEL);

const post = (page, ev) => page.evaluate(
  (e) => fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify([e]) }).then((r) => r.status),
  ev,
);

const list = (o) => Object.entries(o).map(([k, v]) => `${k.split('/').pop()}=${v}`).join(', ');

run({}, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });

  let statusBefore = {};
  let previewed = {};
  let chosenMinutes = NaN;
  let clockBeforeSleep = '';

  await check('a new game opens at home', page, async () => {
    await openGame(page, url);
    const scene = await page.evaluate(() => ({ bed: window.__lifesim.objectWorldPos('Bed'), avatar: window.__lifesim.avatarPos() }));
    expect(scene.avatar, 'no avatar');
    expect(scene.bed, 'no object named Bed in the scene');
  });

  await check('a first-run hint says what to do', page, async () => {
    const hint = page.locator('[data-wid="BehaviourCanvas/Tips/FirstRunHint"]');
    await hint.waitFor({ state: 'visible', timeout: 5000 });
    const text = (await hint.textContent()).trim();
    expect(text === '走到家具旁，亮起的按钮就能用', `the hint reads "${text}"`);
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
  });

  await check('the info card opens on top of the status screen and the first Esc closes it', page, async () => {
    await wid(page, `${STATUS}/Body/Props/Mood`).click();
    const card = page.locator('[data-wid$="/PropertyInfo"]:visible');
    await card.waitFor({ state: 'visible', timeout: 3000 });
    const onTop = await card.evaluate((el) => {
      const box = el.querySelector('.w-panel') ?? el;
      const r = box.getBoundingClientRect();
      const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return !!hit && box.contains(hit);
    });
    expect(onTop, 'the info card is drawn under the status screen');
    await shot(page, 'home-status-card');
    await page.keyboard.press('Escape');
    await card.waitFor({ state: 'hidden', timeout: 3000 });
    expect(await wid(page, STATUS).isVisible(), 'the first Esc closed the status screen too');
  });

  await check('a message shows above the status screen', page, async () => {
    // A tap on the gas ring from across the room, while the screen is open.
    const gas = await page.evaluate(() => window.__lifesim.objectWorldPos('GasRing'));
    expect(gas, 'no GasRing in the scene');
    // Looked at in the page as soon as it is there: a message lives for two seconds only.
    const seen = messageOnTop(page, '走近煤气灶');
    expect((await post(page, { t: 'ray', o: [gas[0], 1.5, gas[2]], d: [0, -1, 0] })) === 204, 'the tap was refused');
    const where = await seen;
    expect(where === 'top', `the message is not on top of the status screen: ${where}`);
    await shot(page, 'home-status-message');
    const still = await textOf(page, CLOCK);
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
    await walkUntil(page, async () => {
      const bed = await page.evaluate(() => window.__lifesim.objectWorldPos('Bed'));
      return [bed[0], bed[2]];
    }, async () => !!(await readyTip(page, '睡觉')), 40000, 'the usable 睡觉 tip');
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
    // Two steps up by keyboard, one at a time. While a step's numbers come in, every text read
    // is the old step's or the new one's: nothing in between.
    await range.focus();
    for (let i = 0; i < 2; i++) {
      const was = await panelTextsNow(page);
      await recordPanelTexts(page);
      await page.keyboard.press('ArrowRight');
      // Past the client's hold time the value shown is the server's.
      await sleep(1200);
      const seen = await page.evaluate(() => window.__panelTexts.stop());
      const now = new Set([...was, ...(await panelTextsNow(page))]);
      const stray = seen.filter((t) => !now.has(t));
      expect(stray.length === 0, `numbers of no step were shown: ${stray.slice(0, 4).join('; ')}`);
    }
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

  await check('the panel fits the screen at 1280×720 and 844×390', page, async () => {
    const found = [];
    for (const [w, h] of [[1280, 720], [844, 390]]) {
      await page.setViewportSize({ width: w, height: h });
      await sleep(400);
      for (const p of await panelLayout(page)) found.push(`${w}×${h}: ${p}`);
      await shot(page, `home-behaviour-${w}x${h}`);
    }
    await page.setViewportSize({ width: 1280, height: 720 });
    await sleep(300);
    expect(found.length === 0, found.slice(0, 4).join('; '));
  });

  await check('confirming sleeps through the chosen hours in one step', page, async () => {
    const confirm = page.locator(`[data-wid^="${PANEL}/"] button.w-button:visible`, { hasText: '确认' }).first();
    expect(await confirm.count(), 'the panel has no 确认 button');
    expect(await confirm.isEnabled(), 'the 确认 button cannot be tapped');
    // What the panel says the night will leave, read the moment before confirming.
    previewed = await previewRows(page);
    expect(Object.keys(previewed).length >= 3, `the panel previews only ${list(previewed)}`);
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

  await check('every previewed value came true', page, async () => {
    // A dream told after the night changes mood and fatigue on its own.
    let dreamt = false;
    for (let i = 0; i < 5; i++) {
      const next = page.locator('[data-wid="BehaviourCanvas/Dialog/Next"]:visible');
      if (!(await next.count())) break;
      dreamt = true;
      await next.click();
      await sleep(400);
    }
    // At once, before the next hour's drain: the status screen stops the clock.
    await wid(page, 'HudCanvas/Hud/StatusBtn').click();
    await wid(page, STATUS).waitFor({ state: 'visible', timeout: 3000 });
    // A page that lags behind the stream (a loaded machine) may still be drawing an older frame:
    // read once two reads a quarter second apart agree.
    let values = {};
    await until(async () => {
      const before = JSON.stringify(await statusValues(page));
      await sleep(250);
      values = await statusValues(page);
      return before === JSON.stringify(values);
    }, 5000, 'the status screen to settle');
    const statusAfter = await statusRows(page);
    await shot(page, 'home-status-after');
    await wid(page, `${STATUS}/Header/Close`).click();
    const wrong = [];
    for (const [name, want] of Object.entries(previewed)) {
      if (dreamt && (name === '心情' || name === '疲劳')) continue;
      if (values[name] !== want) wrong.push(`${name} previewed ${want}, is ${values[name]}`);
    }
    const diff = (a, b) => Object.fromEntries(Object.keys(b).filter((k) => a[k] !== b[k]).map((k) => [k, `${a[k]} → ${b[k]}`]));
    console.log(`# previewed ${list(previewed)}${dreamt ? ' (a dream was told)' : ''}; changed: ${list(diff(statusBefore, statusAfter)) || 'nothing'}`);
    expect(wrong.length === 0, `the result is not what the panel previewed: ${wrong.join('; ')}`);
  });

  await check('the first-run hint is gone after the first action', page, async () => {
    await page.locator('[data-wid="BehaviourCanvas/Tips/FirstRunHint"]').waitFor({ state: 'hidden', timeout: 3000 });
  });

  await check('no errors in the page', null, async () => {
    expect(errors.length === 0, errors.slice(0, 3).join(' | '));
  });
  await context.close();
});
