// The kitchen's steps shared by the browser tests: open the gas ring's cooking panel, cook a dish
// through its row and the behaviour panel's confirm, and eat a dish from the bag.
import { expect, readyTip, sleep, until, walkUntil } from './lib.mjs';

export const COOK = 'CookCanvas/Cook';
const BEH = 'BehaviourCanvas/Behavior';
const BAG = 'BagCanvas/Bag';
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);

/** The dish row of the cooking panel with this name: {id, lines, ready}. */
export const dishRow = (page, name) => page.evaluate(([root, name]) => {
  for (const el of document.querySelectorAll(`[data-wid^="${root}/Body/Rows/Dishes/Dish"]`)) {
    if (!/\/Dish\d+$/.test(el.dataset.wid)) continue;
    if (el.querySelector(`[data-wid="${el.dataset.wid}/Name"]`)?.textContent.trim() !== name) continue;
    const lines = [...el.querySelectorAll(`[data-wid^="${el.dataset.wid}/Ingredients/Line"]`)]
      .filter((l) => /\/Line\d+$/.test(l.dataset.wid))
      .map((l) => `${l.querySelector('[data-wid$="/Name"]').textContent.trim()} ${l.querySelector('[data-wid$="/Val"]').textContent.trim()}`);
    const btn = el.querySelector(`[data-wid="${el.dataset.wid}/Buttons/Cook"]`);
    return { id: el.dataset.wid, lines, ready: !!btn && !btn.disabled };
  }
  return null;
}, [COOK, name]);

export const bagRows = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Body/Rows/Content/Row"]`)]
  .filter((el) => el.offsetParent && /\/Row\d+$/.test(el.dataset.wid))
  .map((el) => ({ id: el.dataset.wid, name: el.querySelector(`[data-wid="${el.dataset.wid}/Name"]`)?.textContent.trim() })), BAG);

/** Walks up to the home's gas ring and taps its 做饭 tip; the cooking panel is then open. */
export async function openGasRing(page) {
  for (let i = 0; i < 4 && !(await readyTip(page, '做饭')); i++) {
    await walkUntil(page, async () => {
      const p = await page.evaluate(() => window.__lifesim.objectWorldPos('GasRing'));
      return [p[0] - 0.8, p[2]];
    }, async () => !!(await readyTip(page, '做饭')), 40000, 'the usable 做饭 tip');
    await sleep(400);
  }
  await (await until(() => readyTip(page, '做饭'), 5000, 'the 做饭 tip')).click();
  await wid(page, COOK).waitFor({ state: 'visible', timeout: 5000 });
}

/** Cooks the dish through its row's button and the behaviour panel's confirm; returns the
 * behaviour panel's text before confirming. `beforeConfirm` runs with the panel open. */
export async function cookDish(page, name, beforeConfirm = async () => {}) {
  const row = await until(() => dishRow(page, name), 5000, `the ${name} row`);
  expect(row.ready, `the 制作 button of ${name} is disabled: ${JSON.stringify(row.lines)}`);
  await wid(page, `${row.id}/Buttons/Cook`).click();
  await wid(page, BEH).waitFor({ state: 'visible', timeout: 5000 });
  const confirm = page.locator(`[data-wid^="${BEH}/"] button.w-button:visible`, { hasText: '确认' }).first();
  await until(async () => (await confirm.count()) && (await confirm.isEnabled()), 5000, 'the confirm button');
  const text = (await wid(page, BEH).innerText()).replace(/\s+/g, ' ');
  await beforeConfirm();
  await confirm.click();
  await page.locator('.toast', { hasText: `已制作1个${name}，自动放入背包。` }).first().waitFor({ state: 'visible', timeout: 5000 });
  await wid(page, BEH).waitFor({ state: 'hidden', timeout: 5000 });
  return text;
}

/** Opens the bag from the HUD, uses one unit of the dish and confirms eating it; `afterEaten`
 * runs before the bag closes. */
export async function eatFromBag(page, name, afterEaten = async () => {}) {
  await wid(page, 'HudCanvas/LowerRight/Bag').click();
  await wid(page, BAG).waitFor({ state: 'visible', timeout: 5000 });
  const dish = await until(async () => (await bagRows(page)).find((r) => r.name === name), 5000, `${name} in the food tab`);
  await wid(page, dish.id).click();
  const box = page.locator(`[data-wid^="${BAG}/Body/Controls/Detail/Lines/"][data-wid$="/CheckBox"]:visible`).first();
  await box.waitFor({ state: 'visible', timeout: 5000 });
  await box.click();
  const use = wid(page, `${BAG}/Buttons/Common`);
  await until(async () => (await use.isEnabled()) && (await use.textContent()).trim() === '使用', 3000, 'the 使用 button');
  await use.click();
  await wid(page, BEH).waitFor({ state: 'visible', timeout: 5000 });
  const confirm = page.locator(`[data-wid^="${BEH}/"] button.w-button:visible`, { hasText: '确认' }).first();
  await until(async () => (await confirm.count()) && (await confirm.isEnabled()), 5000, 'the confirm button');
  expect((await wid(page, BEH).innerText()).includes(`吃${name}`), 'not the eating behaviour');
  await confirm.click();
  await wid(page, BEH).waitFor({ state: 'hidden', timeout: 5000 });
  await until(async () => !(await bagRows(page)).find((r) => r.name === name), 5000, `${name} to be eaten`);
  await afterEaten();
  await wid(page, `${BAG}/Header/Close`).click();
}
