// End-to-end test of the bag: the main interface's bag button opens it on the food tab with every
// control on screen at both sizes; a kind's units tick on and off and decide the buttons; units
// of a kind that is not stackable ask before they are dropped; a stack opens the count panel,
// whose slider tells the chosen count and weight, still with every control on screen.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/bag.mjs
// It tests the client as built in dist/ (npm run build).
import { check, expect, openGame, run, shot, sleep, until } from './lib.mjs';

const PANEL = 'BagCanvas/Bag';
const OPEN = 'HudCanvas/LowerRight/Bag';
const DETAIL = `${PANEL}/Body/Controls/Detail`;
const DROP = `${PANEL}/Buttons/Drop`;
const COMMON = `${PANEL}/Buttons/Common`;
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const textOf = async (page, id) => (await wid(page, id).textContent())?.trim() ?? '';

/** Every control of the open panel that is not wholly on screen or sits in a scrolled box. */
const offScreen = (page) => page.evaluate((root) => {
  const out = [];
  const vw = window.innerWidth;
  const vh = window.innerHeight;
  for (const el of document.querySelectorAll(`[data-wid^="${root}/"] input, [data-wid^="${root}/"] button`)) {
    if (!el.offsetParent) continue;
    const r = el.getBoundingClientRect();
    let scrolled = false;
    for (let p = el.parentElement; p; p = p.parentElement) if (p.scrollTop > 0) scrolled = true;
    if (!(r.left >= 0 && r.top >= 0 && r.right <= vw && r.bottom <= vh && r.width > 0) || scrolled) {
      out.push(el.closest('[data-wid]').dataset.wid);
    }
  }
  return out;
}, PANEL);

/** The rows of the open tab: [{id, name, count}]. */
const rows = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Body/Rows/Content/Row"]`)]
  .filter((el) => el.offsetParent && /\/Row\d+$/.test(el.dataset.wid))
  .map((el) => ({
    id: el.dataset.wid,
    name: el.querySelector(`[data-wid="${el.dataset.wid}/Name"]`)?.textContent.trim(),
    count: el.querySelector(`[data-wid="${el.dataset.wid}/Count"]`)?.textContent.trim(),
  })), PANEL);

const checkboxes = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Lines/"][data-wid$="/CheckBox"]`)]
  .filter((el) => el.offsetParent).map((el) => el.dataset.wid), DETAIL);

const enabled = (page, id) => wid(page, id).isEnabled();

run({}, async ({ browser, url }) => {
  for (const [w, h] of [[1280, 720], [844, 390]]) {
    const size = `${w}x${h}`;
    const context = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await context.newPage();

    await check(`${size}: the bag button opens the food tab with every control on screen`, page, async () => {
      await openGame(page, url);
      await wid(page, OPEN).click();
      await wid(page, PANEL).waitFor({ state: 'visible', timeout: 5000 });
      const food = await until(async () => { const r = await rows(page); return r.length ? r : null; }, 5000, 'the food rows');
      const mantou = food.find((r) => r.name === '馒头');
      expect(mantou && mantou.count === '3', `rows: ${JSON.stringify(food)}`);
      const load = await textOf(page, `${PANEL}/Header/Load`);
      expect(/^\d+\/\d+$/.test(load), `load text "${load}"`);
      const off = await offScreen(page);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      await shot(page, `bag-${size}-food`);
    });

    await check(`${size}: ticking a unit decides the buttons; dropping it asks first`, page, async () => {
      const mantou = (await rows(page)).find((r) => r.name === '馒头');
      await wid(page, mantou.id).click();
      const boxes = await until(async () => { const b = await checkboxes(page); return b.length === 3 ? b : null; }, 5000, 'three unit lines');
      expect(!(await enabled(page, DROP)) && !(await enabled(page, COMMON)), 'buttons on with nothing ticked');
      await wid(page, boxes[0]).click();
      await until(async () => (await enabled(page, COMMON)) && (await enabled(page, DROP)), 3000, 'the buttons to turn on');
      expect((await textOf(page, COMMON)) === '使用', 'the action is not 使用');
      await wid(page, boxes[1]).click();
      await until(async () => !(await enabled(page, COMMON)), 3000, 'use to turn off with two ticked');
      await shot(page, `bag-${size}-detail`);
      await wid(page, DROP).click();
      const dialog = wid(page, 'GlobalCanvas/Confirm/Buttons/CancelBtn');
      await dialog.waitFor({ state: 'visible', timeout: 3000 });
      await sleep(400);  // the dialog's opening motion
      await shot(page, `bag-${size}-drop-confirm`);
      await dialog.click();
      await sleep(300);
      expect((await checkboxes(page)).length === 3, 'a cancelled drop removed units');
    });

    await check(`${size}: a stack opens the count panel with every control on screen`, page, async () => {
      await wid(page, `${PANEL}/Body/Rows/Tabs/other`).click();
      const leaflet = await until(async () => (await rows(page)).find((r) => r.name === '传单'), 5000, 'the leaflet row');
      expect(leaflet.count === '20', `leaflets: ${leaflet.count}`);
      await wid(page, leaflet.id).click();
      const boxes = await until(async () => { const b = await checkboxes(page); return b.length === 1 ? b : null; }, 5000, 'the stack line');
      await wid(page, boxes[0]).click();
      await until(() => enabled(page, DROP), 3000, 'drop to turn on');
      await wid(page, DROP).click();
      await wid(page, `${DETAIL}/CountPanel`).waitFor({ state: 'visible', timeout: 3000 });
      const text = await textOf(page, `${DETAIL}/CountPanel/Text`);
      expect(text.includes('选择数量：1/20') && text.includes('选择重量：1'), `count text "${text}"`);
      const off = await offScreen(page);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      await shot(page, `bag-${size}-count`);
      await wid(page, `${DETAIL}/CountPanel/Buttons/Cancel`).click();
      await wid(page, `${PANEL}/Header/Close`).click();
      await wid(page, PANEL).waitFor({ state: 'hidden', timeout: 5000 });
    });
    await context.close();
  }
});
