// End-to-end test of the bag: the main interface's bag button opens it on the food tab with every
// control on screen at both sizes; a kind's units tick on and off and decide the buttons; units
// of a kind that is not stackable ask before they are dropped; a stack opens the count panel,
// whose slider tells the chosen count and weight, still with every control on screen; at the
// wardrobe a unit is stored (储存 mode) and taken back from the wardrobe's own panel (取回 mode).
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/bag.mjs
// It tests the client as built in dist/ (npm run build).
import { check, expect, offScreen, openGame, readyTip, run, shot, sleep, until, walkToTip } from './lib.mjs';

const PANEL = 'BagCanvas/Bag';
const OPEN = 'HudCanvas/LowerRight/Bag';
const DETAIL = `${PANEL}/Body/Controls/Detail`;
const DROP = `${PANEL}/Buttons/Drop`;
const COMMON = `${PANEL}/Buttons/Common`;
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const textOf = async (page, id) => (await wid(page, id).textContent())?.trim() ?? '';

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
      const off = await offScreen(page, PANEL);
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
      const off = await offScreen(page, PANEL);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      await shot(page, `bag-${size}-count`);
      await wid(page, `${DETAIL}/CountPanel/Buttons/Cancel`).click();
      await wid(page, `${PANEL}/Header/Close`).click();
      await wid(page, PANEL).waitFor({ state: 'hidden', timeout: 5000 });
    });

    await check(`${size}: the wardrobe stores a unit and gives it back`, page, async () => {
      // The avatar may pass through the wardrobe's area and stop beyond it: walk back until it
      // stands there.
      await walkToTip(page, async () => {
        const p = await page.evaluate(() => window.__lifesim.objectWorldPos('Wardrobe'));
        return [p[0] - 0.8, p[2]];
      }, '存入衣柜');
      await wid(page, PANEL).waitFor({ state: 'visible', timeout: 5000 });
      await wid(page, `${PANEL}/Body/Rows/Tabs/other`).click();
      const pack = await until(async () => (await rows(page)).find((r) => r.name === '一次性沐浴包'), 5000, 'the bath pack row');
      await wid(page, pack.id).click();
      const boxes = await until(async () => { const b = await checkboxes(page); return b.length === 1 ? b : null; }, 5000, 'the stack line');
      await wid(page, boxes[0]).click();
      await until(async () => (await textOf(page, COMMON)) === '储存' && (await enabled(page, COMMON)), 3000, 'the 储存 button');
      await wid(page, COMMON).click();
      await wid(page, `${DETAIL}/CountPanel`).waitFor({ state: 'visible', timeout: 3000 });
      await wid(page, `${DETAIL}/CountPanel/Buttons/Confirm`).click();
      await until(async () => (await rows(page)).find((r) => r.name === '一次性沐浴包')?.count === '2', 3000, 'two packs left in the bag');
      await wid(page, `${PANEL}/Header/Close`).click();
      await wid(page, PANEL).waitFor({ state: 'hidden', timeout: 5000 });

      await (await until(() => readyTip(page, '从衣柜取回'), 3000, 'the 从衣柜取回 tip')).click();
      const inv = page.locator('[data-wid$="/Storage"][data-wid^="StorageCanvas_"]');
      await inv.waitFor({ state: 'visible', timeout: 5000 });
      const root = await inv.getAttribute('data-wid');
      expect((await textOf(page, `${root}/Header/Title`)) === '旧衣柜', 'not the wardrobe\'s panel');
      await wid(page, `${root}/Body/Rows/Tabs/other`).click();
      const kept = page.locator(`[data-wid^="${root}/Body/Rows/Content/Row"]:visible`).first();
      await kept.waitFor({ state: 'visible', timeout: 5000 });
      await kept.click();
      const line = page.locator(`[data-wid^="${root}/Body/Controls/Detail/Lines/"][data-wid$="/CheckBox"]:visible`).first();
      await line.waitFor({ state: 'visible', timeout: 5000 });
      await line.click();
      await until(async () => (await textOf(page, `${root}/Buttons/Common`)) === '取回' && (await enabled(page, `${root}/Buttons/Common`)), 3000, 'the 取回 button');
      await shot(page, `bag-${size}-wardrobe`);
      await wid(page, `${root}/Buttons/Common`).click();
      await wid(page, `${root}/Body/Controls/Detail/CountPanel`).waitFor({ state: 'visible', timeout: 3000 });
      await wid(page, `${root}/Body/Controls/Detail/CountPanel/Buttons/Confirm`).click();
      await until(async () => (await page.locator(`[data-wid^="${root}/Body/Rows/Content/Row"]:visible`).count()) === 0, 3000, 'the wardrobe to be empty');
      await wid(page, `${root}/Header/Close`).click();
    });
    await context.close();
  }
});
