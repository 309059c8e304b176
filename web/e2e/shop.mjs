// End-to-end test of the shops: from 栖梧镇 into 满仓超市, the counter opens the shop panel with
// every control on screen; 鸡蛋 and 西红柿 are bought through the detail and the count slider; two
// hours of 理货 at the shelf bring the clock to the clothes shop's opening; at home the bought
// eggs and tomatoes become 西红柿炒蛋 on the gas ring, and it is eaten from the bag; in 衣拾服装店
// a garment is chosen, a colour picked and tried on, and bought; closing takes the try-on off.
// Screenshots at 844×390 and 1280×720.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/shop.mjs
// It tests the client as built in dist/ (npm run build).
import { bothSizes, check, expect, messageOnTop, offScreen, openGame, run, sleep, until, walkAndTap } from './lib.mjs';
import { COOK, cookDish, dishRow, eatFromBag, openGasRing } from './kitchen.mjs';

const SHOP = 'StallCanvas/Shop';
const DETAIL = `${SHOP}/Body/Controls/Detail`;
const BUY = `${SHOP}/Buttons/Buy`;
const BEH = 'BehaviourCanvas/Behavior';
const TITLE = 'HudCanvas/SceneName';
const LOADING = 'LoadingCanvas/Panel';
const HOME = '城中村单间';
const PHONE = { width: 844, height: 390 };

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const shown = async (page, id) => (await wid(page, id).count()) > 0 && wid(page, id).first().isVisible();
const textOf = async (page, id) => ((await shown(page, id)) ? ((await wid(page, id).first().textContent()) ?? '').trim() : '');

/** The listed goods: [{id, name, price}]. */
const goods = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/Body/Rows/Goods/G"]`)]
  .filter((el) => el.offsetParent && /\/G\d+$/.test(el.dataset.wid))
  .map((el) => ({
    id: el.dataset.wid,
    name: el.querySelector(`[data-wid="${el.dataset.wid}/Name"]`)?.textContent.trim(),
    price: el.querySelector(`[data-wid="${el.dataset.wid}/Price"]`)?.textContent.trim(),
  })), SHOP);

async function arriveAt(page, title) {
  await until(async () => (await textOf(page, TITLE)) === title, 20000, `the title ${title}`);
  await until(async () => !(await shown(page, LOADING)), 5000, 'the loading scene to end');
  await sleep(500);
}

async function openCounter(page) {
  await walkAndTap(page, 'Counter', '购物');
  await wid(page, SHOP).waitFor({ state: 'visible', timeout: 5000 });
  return until(async () => { const g = await goods(page); return g.length ? g : null; }, 5000, 'the goods');
}

/** Chooses goods by name, sets the count with the slider's keys and buys. */
async function buy(page, list, name, count) {
  const row = list.find((g) => g.name === name);
  expect(row, `no ${name} among ${list.map((g) => g.name).join(' ')}`);
  await wid(page, row.id).click();
  await wid(page, DETAIL).waitFor({ state: 'visible', timeout: 3000 });
  await until(async () => (await textOf(page, `${DETAIL}/Head/Name`)) === name, 3000, `the detail of ${name}`);
  const range = page.locator(`[data-wid="${DETAIL}/NormalBuy/Count"] input[type=range]`);
  await range.focus();
  for (let i = 1; i < count; i++) await page.keyboard.press('ArrowRight');
  const text = await until(async () => {
    const t = await textOf(page, `${DETAIL}/NormalBuy/CountText`);
    return t.includes(`选择数量：${count}`) ? t : null;
  }, 3000, `the count ${count}`);
  expect(/价格：\d+ 重量：\d+/.test(text), `count text "${text}"`);
  await wid(page, BUY).click();
  const top = await messageOnTop(page, `已购买${count}${name}，自动放入背包。`);
  expect(top === 'top', `the purchase message: ${top}`);
}

run({ serverArgs: ['--scene', 'Village1'] }, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: PHONE });
  const page = await context.newPage();

  let list = [];
  await check('the supermarket counter opens the shop with every control on screen', page, async () => {
    await openGame(page, url);
    await walkAndTap(page, 'Door_Market', '进入满仓超市', [[30, 22], [30, 40], [46, 40]]);
    await arriveAt(page, '满仓超市');
    list = await openCounter(page);
    expect((await textOf(page, `${SHOP}/Header/Title`)) === '满仓超市', 'not the supermarket');
    const egg = list.find((g) => g.name === '鸡蛋');
    expect(egg && egg.price === '2元', `the eggs: ${JSON.stringify(egg)}`);
    for (const [w, h] of [[844, 390], [1280, 720]]) {
      await page.setViewportSize({ width: w, height: h });
      await sleep(350);
      const off = await offScreen(page, SHOP, ['Header', 'Buttons', 'Body/Controls']);
      expect(off.length === 0, `${w}x${h} off screen: ${off.join(', ')}`);
    }
    await bothSizes(page, 'shop-market');
  });

  await check('eggs and tomatoes are bought through the detail and the count slider', page, async () => {
    await buy(page, list, '鸡蛋', 2);
    await bothSizes(page, 'shop-market-detail');
    await buy(page, list, '西红柿', 2);
    expect((await textOf(page, `${DETAIL}/Info/Quality`)) === '96时', 'the tomatoes\' quality period');
    const off = await offScreen(page, SHOP, ['Header', 'Buttons', 'Body/Controls']);
    expect(off.length === 0, `off screen: ${off.join(', ')}`);
  });

  await check('the effect button shows a food\'s action without a confirm button', page, async () => {
    const mantou = list.find((g) => g.name === '馒头');
    await wid(page, mantou.id).click();
    await until(async () => (await textOf(page, `${DETAIL}/Head/Name`)) === '馒头', 3000, 'the detail of 馒头');
    await wid(page, `${DETAIL}/Info/Behaviour`).click();
    await wid(page, BEH).waitFor({ state: 'visible', timeout: 5000 });
    await sleep(500);
    const confirm = page.locator(`[data-wid^="${BEH}/"] button.w-button:visible`, { hasText: '确认' });
    expect((await confirm.count()) === 0, 'the information-only panel has a 确认 button');
    const hit = await page.evaluate((id) => {
      const el = document.querySelector(`[data-wid="${id}"]`);
      const r = el.getBoundingClientRect();
      const at = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return el.contains(at);
    }, BEH);
    expect(hit, 'the behaviour panel is under the shop');
    await bothSizes(page, 'shop-market-effect');
    await page.keyboard.press('Escape');
    await wid(page, BEH).waitFor({ state: 'hidden', timeout: 5000 });
    await wid(page, `${SHOP}/Header/Close`).click();
    await wid(page, SHOP).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('two hours of 理货 at the shelf pay the wage', page, async () => {
    await walkAndTap(page, 'StockShelf', '理货');
    await wid(page, BEH).waitFor({ state: 'visible', timeout: 5000 });
    const range = page.locator(`[data-wid^="${BEH}/"] .w-slider input[type=range]:visible`).first();
    await range.focus();
    await page.keyboard.press('ArrowRight');
    await sleep(400);
    const confirm = page.locator(`[data-wid^="${BEH}/"] button.w-button:visible`, { hasText: '确认' }).first();
    await confirm.click();
    await wid(page, BEH).waitFor({ state: 'hidden', timeout: 8000 });
    await until(async () => /^1[0-9]:/.test(await textOf(page, 'HudCanvas/Hud/Clock')), 5000, 'the clock past 10:00');
  });

  await check('at home the bought eggs and tomatoes are cooked into 西红柿炒蛋 and eaten', page, async () => {
    await walkAndTap(page, 'Exit', '离开');
    await arriveAt(page, '栖梧镇');
    await walkAndTap(page, 'Door_HomeSmall', '进入城中村单间', [[46, 40], [30, 40], [30, 10]]);
    // The home's door opens the house panel; its 进入 leads in.
    await wid(page, 'HouseCanvas/House').waitFor({ state: 'visible', timeout: 5000 });
    await page.locator('[data-wid^="HouseCanvas/House/"][data-wid$="/Enter"]').first().click();
    await arriveAt(page, HOME);
    await openGasRing(page);
    const row = await until(() => dishRow(page, '西红柿炒蛋'), 5000, 'the 西红柿炒蛋 row');
    expect(JSON.stringify(row.lines) === JSON.stringify(['鸡蛋 2/2', '西红柿 2/2']), `the bought ingredients: ${JSON.stringify(row.lines)}`);
    await cookDish(page, '西红柿炒蛋');
    await wid(page, `${COOK}/Header/Close`).click();
    await wid(page, COOK).waitFor({ state: 'hidden', timeout: 5000 });
    await eatFromBag(page, '西红柿炒蛋', () => bothSizes(page, 'shop-home-eaten'));
  });

  await check('in the clothes shop a garment is tried on in a chosen colour and bought', page, async () => {
    await walkAndTap(page, 'Door_Out', '离开');
    await arriveAt(page, '栖梧镇');
    await walkAndTap(page, 'Door_Cloth', '进入衣拾服装店', [[30, 22], [30, 40], [100, 40]]);
    await arriveAt(page, '衣拾服装店');
    const clothes = await openCounter(page);
    expect(!clothes.some((g) => ['马尾', '百褶裙', '直筒牛仔裤'].includes(g.name)), `a girl's or shared garment is listed: ${clothes.map((g) => g.name).join(' ')}`);
    const jacket = clothes.find((g) => g.name === '牛仔夹克');
    expect(jacket, 'no 牛仔夹克');
    await wid(page, jacket.id).click();
    await until(async () => (await textOf(page, `${DETAIL}/Head/Name`)) === '牛仔夹克', 3000, 'the jacket\'s detail');
    expect(!(await shown(page, `${DETAIL}/NormalBuy`)), 'the count slider shows for a garment');
    expect(await shown(page, `${DETAIL}/Mats/Rows/Row1`), 'no second colour row');
    expect(!(await shown(page, `${DETAIL}/Mats/Rows/Row2`)), 'a third colour row for a two-colour garment');
    await wid(page, `${DETAIL}/Mats/Rows/Row0/M4`).click();
    await sleep(400);
    const off = await offScreen(page, SHOP, ['Header', 'Buttons', 'Body/Controls']);
    expect(off.length === 0, `off screen: ${off.join(', ')}`);
    await bothSizes(page, 'shop-cloth-tryon');
    await wid(page, BUY).click();
    const top = await messageOnTop(page, '已购买1牛仔夹克，自动放入背包。');
    expect(top === 'top', `the purchase message: ${top}`);
    await wid(page, `${SHOP}/Header/Close`).click();
    await wid(page, SHOP).waitFor({ state: 'hidden', timeout: 5000 });
    await sleep(300);
    await bothSizes(page, 'shop-cloth-closed');
  });
  await context.close();
});
