// End-to-end test of a player's first session, through the interface only: the start page asks
// for the agreement before a new game, character creation spends and gives back points and takes
// a gender and a difficulty, the game opens at home, the avatar walks to the bed and sleeps, the
// bag opens and closes, the save button saves; the tab is closed, a new one goes back to the start
// page, where the slot is listed with its default name, money and difficulty icon, a refused name
// keeps the old one, a good one renames it, and 读取 puts the avatar back where it was saved. Every
// screen is photographed at 844×390, the start page, creation and bag at 1280×720 too, and each
// is checked for controls off the screen, scrolled away or labels on top of each other.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/first.mjs
// It tests the client as built in dist/ (npm run build).
import fs from 'node:fs';
import path from 'node:path';
import { check, expect, messageOnTop, openGame, readyTip, run, shot, sleep, until, walkUntil, webDir } from './lib.mjs';

const START = 'StartCanvas';
const CREATE = 'CreationCanvas';
const BAG = 'BagCanvas/Bag';
const STATUS = 'HudCanvas/Status';
const SLEEP = 'BehaviourCanvas/Behavior';
const SETTING = 'SettingCanvas/Setting';
const CLOCK = 'HudCanvas/Hud/Clock';
const SMALL = { width: 844, height: 390 };
const LARGE = { width: 1280, height: 720 };

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const textOf = async (page, id) => (await wid(page, id).textContent())?.trim() ?? '';
const avatarPos = (page) => page.evaluate(() => window.__lifesim.avatarPos());

/** A word the filter refuses, taken from the authored list (the first one that is not a comment). */
function refusedWord() {
  const file = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data', 'apps/sensitive-words.txt');
  const word = fs.readFileSync(file, 'utf8').split('\n').map((l) => l.trim()).find((l) => l && !l.startsWith('#'));
  expect(word, `no word in ${file}`);
  return word;
}

/**
 * What is wrong with how `root` sits on the screen: controls off the screen or in a box scrolled
 * away from its top, and labels drawn over one another. Rows that a scroll list hides below its
 * edge are left out: they are reached by scrolling the list, which `listReach` checks.
 */
const layoutProblems = (page, root) => page.evaluate((r) => {
  const hidden = (el, b) => {
    const list = el.closest('.w-scroll');
    if (!list || list.scrollHeight <= list.clientHeight + 1) return false;
    const c = list.getBoundingClientRect();
    return b.bottom <= c.top + 1 || b.top >= c.bottom - 1;
  };
  const out = [];
  const vw = window.innerWidth;
  const vh = window.innerHeight;
  const inside = `[data-wid="${r}"], [data-wid^="${r}/"]`;
  for (const el of document.querySelectorAll(`:is(${inside}) :is(button, input)`)) {
    if (!el.offsetParent) continue;
    const b = el.getBoundingClientRect();
    if (hidden(el, b)) continue;
    let scrolled = false;
    for (let p = el.parentElement; p; p = p.parentElement) if (p.scrollTop > 0) scrolled = true;
    const id = el.closest('[data-wid]')?.dataset.wid;
    if (b.left < -1 || b.top < -1 || b.right > vw + 1 || b.bottom > vh + 1 || b.width <= 0) {
      out.push(`${id} off the screen (${Math.round(b.left)},${Math.round(b.top)}..${Math.round(b.right)},${Math.round(b.bottom)})`);
    } else if (scrolled) {
      out.push(`${id} in a scrolled box`);
    }
  }
  // What of a label shows: a text clamped to its lines is cut by the box that clamps it.
  const shown = (el) => {
    const b = el.getBoundingClientRect();
    let { left, top, right, bottom } = b;
    for (let p = el.parentElement; p; p = p.parentElement) {
      if (getComputedStyle(p).overflow === 'visible') continue;
      const c = p.getBoundingClientRect();
      left = Math.max(left, c.left); top = Math.max(top, c.top);
      right = Math.min(right, c.right); bottom = Math.min(bottom, c.bottom);
    }
    return { left, top, right, bottom };
  };
  const labels = [...document.querySelectorAll(`:is(${inside}) :is(.w-label, .w-body)`)]
    .filter((el) => el.offsetParent && el.textContent.trim())
    .map((el) => [el, shown(el)])
    .filter(([el, b]) => b.right > b.left && b.bottom > b.top && !hidden(el, b));
  for (let i = 0; i < labels.length; i++) {
    for (let j = i + 1; j < labels.length; j++) {
      const [ea, a] = labels[i];
      const [eb, b] = labels[j];
      if (ea.contains(eb) || eb.contains(ea)) continue;
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 2 && h > 2) out.push(`"${ea.textContent.trim()}" overlaps "${eb.textContent.trim()}"`);
    }
  }
  return out;
}, root);

/**
 * Scrolls the list `id` to its end: its last row's controls must then lie inside the list and on
 * the screen. The list is scrolled back to its top after.
 */
const listReach = (page, id) => page.evaluate((listId) => new Promise((resolve) => {
  const list = document.querySelector(`[data-wid="${listId}"]`);
  const box = list?.classList.contains('w-scroll') ? list : list?.querySelector('.w-scroll');
  if (!box) { resolve(['no scroll list']); return; }
  box.scrollTop = box.scrollHeight;
  requestAnimationFrame(() => {
    const out = [];
    const c = box.getBoundingClientRect();
    const controls = [...box.querySelectorAll('button, input')].filter((el) => el.offsetParent);
    const last = controls.at(-1);
    if (!last) out.push('the list has no controls');
    else {
      const b = last.getBoundingClientRect();
      const id = last.closest('[data-wid]')?.dataset.wid;
      if (b.top < c.top - 1 || b.bottom > c.bottom + 1) out.push(`${id} is not reached by scrolling (${Math.round(b.top)}..${Math.round(b.bottom)} in ${Math.round(c.top)}..${Math.round(c.bottom)})`);
      if (b.bottom > window.innerHeight + 1 || b.right > window.innerWidth + 1) out.push(`${id} is off the screen at the list's end`);
    }
    box.scrollTop = 0;
    requestAnimationFrame(() => resolve(out));
  });
}), id);

/** Photographs the screen at its size, and at `alsoAt` too; fails on any layout problem at either. */
async function shootScreen(page, root, label, alsoAt = null) {
  const found = [];
  const size = page.viewportSize();
  for (const vp of alsoAt ? [size, alsoAt] : [size]) {
    if (vp !== size) {
      await page.setViewportSize(vp);
      // A resize lays the page out again on the next frames.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    }
    for (const p of await layoutProblems(page, root)) found.push(`${vp.width}×${vp.height}: ${p}`);
    await shot(page, `first-${label}-${vp.width}x${vp.height}`);
  }
  if (alsoAt) {
    await page.setViewportSize(size);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  expect(found.length === 0, found.slice(0, 4).join('; '));
}

/** Taps a control and expects the message `text`, drawn on top. */
async function tapForMessage(page, id, text) {
  const seen = messageOnTop(page, text);
  await wid(page, id).click();
  const where = await seen;
  expect(where === 'top', `after tapping ${id}, "${text}": ${where}`);
}

/** The status screen's values by name, read once two reads agree. */
async function statusValues(page) {
  await wid(page, 'HudCanvas/Hud/StatusBtn').click();
  await wid(page, STATUS).waitFor({ state: 'visible', timeout: 5000 });
  const read = () => page.evaluate((root) => {
    const out = {};
    for (const el of document.querySelectorAll(`button.w-button:is([data-wid^="${root}/Body/Props/"], [data-wid^="${root}/Body/Ills/"])`)) {
      const id = el.dataset.wid;
      const name = el.querySelector(`[data-wid="${id}/Name"]`)?.textContent.trim();
      const value = el.querySelector(`[data-wid="${id}/Value"]`)?.textContent.trim();
      if (name && value !== undefined) out[name] = Number(value);
    }
    return out;
  }, STATUS);
  let values = {};
  await until(async () => {
    const before = JSON.stringify(await read());
    await sleep(250);
    values = await read();
    return Object.keys(values).length > 0 && before === JSON.stringify(values);
  }, 5000, 'the status screen to settle');
  await wid(page, `${STATUS}/Header/Close`).click();
  await wid(page, STATUS).waitFor({ state: 'hidden', timeout: 5000 });
  return values;
}

/** The creation screen's rows: [{field, name, value, cost, add, minus}] as shown. */
const creationRows = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Right/Rows/"]`)]
  .filter((el) => /\/Rows\/[^/]+$/.test(el.dataset.wid) && el.offsetParent)
  .map((el) => {
    const id = el.dataset.wid;
    const q = (s) => el.querySelector(`[data-wid="${id}/${s}"]`);
    return {
      field: id.split('/').pop(),
      name: q('Head/Name')?.textContent.trim(),
      value: q('Steps/Value')?.textContent.trim(),
      cost: q('Head/Cost')?.textContent.trim(),
      add: !q('Steps/Add')?.disabled,
      minus: !q('Steps/Minus')?.disabled,
    };
  }), CREATE);

const pointsLeft = async (page) => {
  const t = await textOf(page, `${CREATE}/Right/Header/PointsLeft`);
  const m = /(\d+)/.exec(t);
  expect(m, `points left reads "${t}"`);
  return Number(m[1]);
};

/** The save list's entries: [{key, name, date, money}]. */
const slots = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Saves/List/"][data-wid$="/Info/Name"]`)]
  .filter((el) => el.offsetParent)
  .map((el) => {
    const base = el.dataset.wid.slice(0, -'/Info/Name'.length);
    const t = (s) => document.querySelector(`[data-wid="${base}/${s}"]`)?.textContent.trim() ?? '';
    return { key: base.split('/').pop(), name: el.textContent.trim(), date: t('Info/Date'), money: t('Info/Line/Money') };
  }), START);

run({ startPage: true }, async ({ browser, url }) => {
  const errors = [];
  const watch = (page) => {
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });
  };
  const context = await browser.newContext({ viewport: SMALL });
  let page = await context.newPage();
  watch(page);

  let raised = null;
  let diffIcon = '';
  let money = NaN;
  let saved = null;
  let key = '';

  await check('the start page shows its version, menu and agreement', page, async () => {
    await openGame(page, url);
    await wid(page, `${START}/Menu/NewGame`).waitFor({ state: 'visible', timeout: 15000 });
    const version = await textOf(page, `${START}/Header/Version`);
    expect(/\d/.test(version), `the version reads "${version}"`);
    for (const id of ['Menu/Settings', 'Menu/Quit', 'Agreement/Tick', 'Agreement/Open']) {
      expect(await wid(page, `${START}/${id}`).isVisible(), `no ${id}`);
    }
    expect((await slots(page)).length === 0, 'a fresh data folder lists saves');
    await shootScreen(page, START, 'start', LARGE);
  });

  await check('新游戏 without the agreement asks for it and stays on the start page', page, async () => {
    expect((await wid(page, `${START}/Agreement/Tick`).getAttribute('aria-checked')) === 'false', 'the agreement starts ticked');
    await tapForMessage(page, `${START}/Menu/NewGame`, '请阅读并勾选页面下方协议。');
    await shot(page, 'first-start-need-agreement-844x390');
    expect(!(await wid(page, CREATE).isVisible()), 'the creation screen opened without the agreement');
  });

  await check('with the agreement ticked 新游戏 opens character creation', page, async () => {
    await wid(page, `${START}/Agreement/Tick`).click();
    await until(async () => (await wid(page, `${START}/Agreement/Tick`).getAttribute('aria-checked')) === 'true', 10000, 'the tick');
    await wid(page, `${START}/Menu/NewGame`).click();
    await wid(page, `${CREATE}/Left/Confirm`).waitFor({ state: 'visible', timeout: 15000 });
    await until(async () => (await creationRows(page)).length > 0, 5000, 'the point rows');
  });

  await check('creation: gender, points both ways, difficulty', page, async () => {
    await wid(page, `${CREATE}/Left/Gender/Girl`).click();
    await until(async () => (await wid(page, `${CREATE}/Left/Gender/Girl`).getAttribute('aria-checked')) === 'true', 10000, 'the girl toggle');
    expect((await wid(page, `${CREATE}/Left/Gender/Boy`).getAttribute('aria-checked')) === 'false', 'both genders are on');

    // The client counts a changed number up to its new value: read it once it stands.
    let pool = NaN;
    await until(async () => {
      const a = await pointsLeft(page);
      await sleep(300);
      pool = await pointsLeft(page);
      return a === pool;
    }, 10000, 'the points left to stand still');
    const rows = await creationRows(page);
    // A row that goes up, with nothing spent yet: + spends its cost, − gives it back.
    const row = rows.find((r) => r.add && !r.minus);
    expect(row, `no row that can only go up: ${JSON.stringify(rows.slice(0, 3))}`);
    const cost = Number(/(\d+)/.exec(row.cost)?.[1]);
    expect(cost > 0, `the row's cost reads "${row.cost}"`);
    const base = `${CREATE}/Right/Rows/${row.field}`;
    const shown = async () => Number(/\((-?\d+)\)/.exec(await textOf(page, `${base}/Head/Name`))?.[1]);
    const start = await shown();
    await wid(page, `${base}/Steps/Add`).click();
    await until(async () => (await pointsLeft(page)) === pool - cost, 10000, `points ${pool} − ${cost}`);
    await wid(page, `${base}/Steps/Add`).click();
    await until(async () => (await pointsLeft(page)) === pool - 2 * cost, 10000, `points ${pool} − 2×${cost}`);
    await wid(page, `${base}/Steps/Minus`).click();
    await until(async () => (await pointsLeft(page)) === pool - cost, 10000, 'a point given back');
    const now = await shown();
    expect(now !== start, `the row still shows ${start} after one step up`);
    raised = { name: (await textOf(page, `${base}/Head/Name`)).replace(/\(.*$/, ''), value: now };

    await wid(page, `${CREATE}/Left/Diffs/Diff1`).click();
    await until(async () => (await wid(page, `${CREATE}/Left/Diffs/Diff1`).getAttribute('aria-checked')) === 'true', 10000, 'the second difficulty');
    expect((await wid(page, `${CREATE}/Left/Diffs/Diff0`).getAttribute('aria-checked')) === 'false', 'both difficulties are on');
    const icon = (id) => page.locator(`[data-wid="${id}"] svg.icon`).first().evaluate((el) => el.innerHTML);
    diffIcon = await icon(`${CREATE}/Left/Diffs/Diff1`);
    expect(diffIcon !== (await icon(`${CREATE}/Left/Diffs/Diff0`)), 'both difficulties show the same icon');
    console.log(`# spent ${cost} on ${raised.name} → ${raised.value}; difficulty 1`);
    await shootScreen(page, CREATE, 'creation', LARGE);
    for (const vp of [SMALL, LARGE]) {
      await page.setViewportSize(vp);
      const reach = await listReach(page, `${CREATE}/Right/Rows`);
      expect(reach.length === 0, `${vp.width}×${vp.height}: ${reach.join('; ')}`);
      // Every point row shows at once: a new player never has to find the rest by scrolling.
      const [scroll, client] = await page.evaluate((id) => {
        const el = document.querySelector(`[data-wid="${id}"]`);
        const box = el?.classList.contains('w-scroll') ? el : el?.querySelector('.w-scroll');
        return box ? [box.scrollHeight, box.clientHeight] : [1, 0];
      }, `${CREATE}/Right/Rows`);
      expect(scroll <= client + 1, `${vp.width}×${vp.height}: the point rows scroll (${scroll} in ${client})`);
    }
    await page.setViewportSize(SMALL);
  });

  await check('confirming opens the game at home with what was chosen', page, async () => {
    await wid(page, `${CREATE}/Left/Confirm`).click();
    await wid(page, CLOCK).waitFor({ state: 'visible', timeout: 20000 });
    await until(() => page.evaluate(() => !!window.__lifesim.objectWorldPos('Bed') && !!window.__lifesim.avatarPos()), 10000, 'the bed and the avatar');
    expect(!(await wid(page, CREATE).isVisible()), 'the creation screen is still shown');
    const values = await statusValues(page);
    expect(values[raised.name] === raised.value, `${raised.name} is ${values[raised.name]}, creation showed ${raised.value}`);
    await shootScreen(page, 'HudCanvas', 'home');
  });

  await check('walks to the bed and sleeps', page, async () => {
    await walkUntil(page, async () => {
      const bed = await page.evaluate(() => window.__lifesim.objectWorldPos('Bed'));
      return [bed[0], bed[2]];
    }, async () => !!(await readyTip(page, '睡觉')), 40000, 'the usable 睡觉 tip');
    const tip = await until(() => readyTip(page, '睡觉'), 10000, 'the 睡觉 tip');
    await tip.click();
    await wid(page, SLEEP).waitFor({ state: 'visible', timeout: 5000 });
    await shootScreen(page, SLEEP, 'sleep');
    const before = await textOf(page, CLOCK);
    const confirm = page.locator(`[data-wid^="${SLEEP}/"] button.w-button:visible`, { hasText: '确认' }).first();
    await confirm.click();
    await wid(page, SLEEP).waitFor({ state: 'hidden', timeout: 8000 });
    await until(async () => (await textOf(page, CLOCK)) !== before, 8000, 'the clock to move on');
    // A dream may be told after the night.
    for (let i = 0; i < 5; i++) {
      const next = page.locator('[data-wid="BehaviourCanvas/Dialog/Next"]:visible');
      if (!(await next.count())) break;
      await next.click();
      await sleep(400);
    }
  });

  await check('the bag opens from the HUD and closes', page, async () => {
    await wid(page, 'HudCanvas/LowerRight/Bag').click();
    await wid(page, BAG).waitFor({ state: 'visible', timeout: 5000 });
    await until(() => page.locator(`[data-wid^="${BAG}/Body/Rows/Content/Row"]:visible`).count(), 5000, 'the bag rows');
    // Each kind's row shows its name, at both sizes: a row squeezed to its icon hides what it is.
    for (const vp of [SMALL, LARGE]) {
      await page.setViewportSize(vp);
      const narrow = await until(async () => {
        const rows = await page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Body/Rows/Content/Row"]`)]
          .filter((el) => el.offsetParent && /\/Row\d+$/.test(el.dataset.wid))
          .map((el) => ({ id: el.dataset.wid, w: el.querySelector(`[data-wid="${el.dataset.wid}/Name"]`)?.getBoundingClientRect().width ?? 0 })), BAG);
        return rows.length ? rows.filter((r) => r.w < 20) : null;
      }, 10000, 'the bag rows');
      expect(narrow.length === 0, `${vp.width}×${vp.height}: rows without room for their names: ${narrow.map((r) => r.id).join(', ')}`);
    }
    await page.setViewportSize(SMALL);
    await shootScreen(page, BAG, 'bag', LARGE);
    await wid(page, `${BAG}/Header/Close`).click();
    await wid(page, BAG).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('保存 says 手动保存成功', page, async () => {
    money = (await statusValues(page))['金钱'];
    expect(Number.isFinite(money), 'the status screen shows no 金钱');
    // Standing still, so the saved place is where the avatar stays.
    let last = await avatarPos(page);
    await until(async () => {
      await sleep(200);
      const p = await avatarPos(page);
      const still = Math.hypot(p[0] - last[0], p[2] - last[2]) < 0.01;
      last = p;
      return still;
    }, 5000, 'the avatar to stand still');
    saved = last;
    await tapForMessage(page, 'HudCanvas/LowerRight/Save', '手动保存成功');
    await shot(page, 'first-saved-844x390');
  });

  await check('after the tab is closed, a new one goes back to the start page through the settings', page, async () => {
    await page.close();
    page = await context.newPage();
    watch(page);
    await openGame(page, url);
    await wid(page, 'HudCanvas/LowerRight/Setting').click();
    await wid(page, SETTING).waitFor({ state: 'visible', timeout: 5000 });
    await wid(page, `${SETTING}/Body/Controls/Game/BackToStart`).click();
    await wid(page, `${START}/Menu/NewGame`).waitFor({ state: 'visible', timeout: 15000 });
    expect((await wid(page, `${START}/Agreement/Tick`).getAttribute('aria-checked')) === 'true', 'the agreement is no longer ticked');
  });

  await check('the slot is listed with its default name, money and difficulty', page, async () => {
    const list = await until(async () => { const s = await slots(page); return s.length ? s : null; }, 5000, 'the save list');
    expect(list.length === 1, `${list.length} slots listed: ${JSON.stringify(list)}`);
    const [slot] = list;
    key = slot.key;
    expect(slot.name === '默认存档名', `the slot is named "${slot.name}"`);
    expect(slot.money === `存款：${money}`, `the slot shows "${slot.money}", the game had ${money}`);
    const shownIcon = await page.locator(`[data-wid="${START}/Saves/List/${key}/Info/Line/Difficulty"] svg.icon`).first().evaluate((el) => el.innerHTML);
    expect(diffIcon && shownIcon === diffIcon, 'the slot does not show the icon of the difficulty chosen');
    expect(slot.date.length > 0, 'the slot has no date');
    console.log(`# slot ${key}: ${JSON.stringify(slot)}`);
    await shootScreen(page, START, 'start-slot');
  });

  await check('a refused name warns and keeps the old one; a good one renames', page, async () => {
    const base = `${START}/Saves/List/${key}`;
    const input = wid(page, `${base}/Edit/NameInput`).locator('input');
    await input.fill(`我的${refusedWord()}`);
    await input.press('Enter');
    await tapForMessage(page, `${base}/Edit/Rename`, '名字中含有不合规内容，请更改');
    await shot(page, 'first-start-refused-844x390');
    // The warning came, so the refusal is done: the slot keeps its name (the field may still hold
    // what was typed while it has the focus, as any field the player is typing in does).
    expect((await textOf(page, `${base}/Info/Name`)) === '默认存档名', 'the refused name was taken');

    await input.fill('小镇第一天');
    await input.press('Enter');
    await wid(page, `${base}/Edit/Rename`).click();
    await until(async () => (await textOf(page, `${base}/Info/Name`)) === '小镇第一天', 10000, 'the new name in the list');
  });

  await check('读取 loads the slot with the avatar where it was saved', page, async () => {
    await wid(page, `${START}/Saves/List/${key}/Buttons/Load`).click();
    await wid(page, CLOCK).waitFor({ state: 'visible', timeout: 20000 });
    await until(() => avatarPos(page), 10000, 'the avatar');
    // Read once it has stood still a while: an avatar placed in no floor falls, and is then put
    // back at the scene's spawn point.
    let p = await avatarPos(page);
    let still = 0;
    await until(async () => {
      await sleep(200);
      const q = await avatarPos(page);
      still = Math.hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]) < 0.01 ? still + 1 : 0;
      p = q;
      return still >= 5;
    }, 10000, 'the avatar to stand still');
    const d = Math.hypot(p[0] - saved[0], p[2] - saved[2]);
    console.log(`# saved at ${saved.map((v) => v.toFixed(2)).join(', ')}, loaded at ${p.map((v) => v.toFixed(2)).join(', ')}`);
    expect(d < 0.3 && Math.abs(p[1] - saved[1]) < 0.3, `the avatar stands ${d.toFixed(2)} m from where it was saved`);
    await shot(page, 'first-loaded-844x390');
  });

  await check('the loaded game has the money it was saved with', page, async () => {
    const values = await statusValues(page);
    expect(values['金钱'] === money, `money ${values['金钱']} after loading, ${money} when saved`);
  });

  await check('no errors in the page', null, async () => {
    expect(errors.length === 0, errors.slice(0, 3).join(' | '));
  });
  await context.close();
});
