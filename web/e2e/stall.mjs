// End-to-end test of the street stall: in the evening the avatar walks to the stall on the
// square and opens it, buys a lot of each goods, shelves them at their wholesale price (a guest
// buys at once), hawks, sells to a guest, then prices everything above every guest's tolerance
// until one haggles in the dialogue window and is agreed with; then closes the stall. Each
// screen is checked and photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/stall.mjs
// It tests the client as built in dist/ (npm run build).
import {
  check, expect, lookAtBothSizes, messageOnTop, openGame, run, script, shot, sleep, until, walkAndTap,
} from './lib.mjs';

const ROOT = 'GroundStallCanvas/Stall';
const DIALOG = 'BehaviourCanvas/Dialog';
// ID, wholesale price: the catalogue's six goods.
const GOODS = [['01', 3], ['02', 5], ['03', 12], ['04', 8], ['05', 6], ['06', 25]];

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const part = (page, leaf) => page.locator(`[data-wid^="${ROOT}/"][data-wid$="/${leaf}"]`).first();
const text = async (loc) => ((await loc.count()) ? (await loc.first().innerText()).trim() : '');
const num = (s) => Number(String(s).replace(/[^\d.-]/g, ''));
const bubbles = (page) => page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/"][data-wid*="/Guests/Guest"]`)]
  .filter((el) => el.offsetParent).map((el) => el.textContent.trim()), ROOT);
const hot = async (page) => num(await text(part(page, 'HotText')));


const look = (page, root, label) => lookAtBothSizes(page, root, `stall-${label}`);

const row = (id) => `${ROOT}/Body/Rows/Goods/Row${id}`;
async function type(page, id, leaf, value) {
  const inp = page.locator(`[data-wid="${row(id)}/${leaf}"] input`);
  await inp.fill(String(value));
  await inp.press('Enter');
}
async function shelve(page, id, count, price) {
  await type(page, id, 'SaleCount', count);
  await type(page, id, 'SalePrice', price);
  await sleep(100);
  await wid(page, `${row(id)}/OnShelf`).click();
  await wid(page, `${row(id)}/OffShelf`).waitFor({ state: 'visible', timeout: 3000 });
}

const prepare = (dataDir) => script(dataDir, ['game.new', 'prop.add Money 800', 'time.add 540', 'save']);

run({ serverArgs: ['--scene', 'Village1'], prepare }, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  const page = await context.newPage();
  await check('walking to the stall and opening it', page, async () => {
    await openGame(page, url);
    // From the first entrance: the streets round the bank's block, then up the square.
    await walkAndTap(page, 'Stall_Square', '摆摊', [[30, 22], [30, 40], [46, 40], [74, 40], [75.5, 48], [77, 56]]);
    await wid(page, ROOT).waitFor({ state: 'visible', timeout: 5000 });
    await until(async () => (await text(part(page, 'HotText'))).startsWith('人气：'), 3000, 'the Hot text');
    expect((await text(wid(page, `${row('01')}/Name`))) === '气球', 'the first row is 气球');
    expect((await text(wid(page, `${row('01')}/Count`))) === '拥有数量：0', 'no balloons yet');
    await look(page, ROOT, 'open');
  });

  await check('buying a lot of each goods and shelving them', page, async () => {
    for (const [id] of GOODS) {
      const before = await text(wid(page, `${row(id)}/Count`));
      await wid(page, `${row(id)}/Buy`).click();
      await until(async () => (await text(wid(page, `${row(id)}/Count`))) !== before, 3000, `the lot of ${id}`);
    }
    for (const [id, price] of GOODS) await shelve(page, id, 3, price);
    const shelf = await text(part(page, 'Shelf'));
    expect(shelf === '货架：18/20', `shelf text ${shelf}`);
    expect((await text(wid(page, `${row('06')}/SalePriceText`))) === '25￥', 'the asking price shows');
    await look(page, ROOT, 'shelved');
  });

  await check('the shelf limit counts units and warns on top', page, async () => {
    await wid(page, `${row('01')}/OffShelf`).click();
    await type(page, '01', 'SaleCount', 6);
    await type(page, '01', 'SalePrice', 3);
    await sleep(100);
    await wid(page, `${row('01')}/OnShelf`).click();
    expect(await messageOnTop(page, '最多只能上架20个物品'), 'the 20-unit warning is on top');
    expect(await wid(page, `${row('01')}/OnShelf`).isVisible(), '15 + 6 stays off the shelf');
    await shelve(page, '01', 5, 3);
    expect((await text(part(page, 'Shelf'))) === '货架：20/20', 'the shelf holds 20');
  });

  await check('hawking raises Hot', page, async () => {
    for (let i = 0; i < 6; i++) {
      const before = await hot(page);
      await wid(page, `${ROOT}/Buttons/Hawk`).click();
      await until(async () => (await hot(page)) !== before, 3000, 'Hot to change');
    }
    expect((await hot(page)) >= 200, `Hot ${await hot(page)}`);
  });

  await check('a guest buys at the wholesale price', page, async () => {
    const b = await until(async () => (await bubbles(page)).find((t) => t.startsWith('客人购买了')), 90000, 'a sale');
    expect(/^客人购买了\d+个.+。收银\d+￥$/.test(b), `bubble ${b}`);
    await look(page, ROOT, 'sale');
  });

  await check('a guest haggles and is agreed with', page, async () => {
    // Above every tolerance (2.5 × wholesale): nobody buys outright.
    for (const [id] of GOODS) {
      if (await wid(page, `${row(id)}/OffShelf`).isVisible()) await wid(page, `${row(id)}/OffShelf`).click();
    }
    for (const [id, price] of GOODS) {
      const owned = num(await text(wid(page, `${row(id)}/Count`)));
      if (owned > 0) await shelve(page, id, Math.min(2, owned), Math.floor(price * 2.5));
    }
    await wid(page, DIALOG).waitFor({ state: 'visible', timeout: 150000 });
    const say = await text(wid(page, `${DIALOG}/Say`));
    expect(/^客人想买\d+个.+，但是觉得太贵了，希望能便宜点，降价到每个\d+￥，是否同意？$/.test(say), `question ${say}`);
    await look(page, DIALOG, 'haggle');
    await wid(page, `${DIALOG}/Next`).click();
    const agree = wid(page, `${DIALOG}/Options/Option0`);
    await agree.waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(agree)) === '同意', 'the first answer is 同意');
    await look(page, DIALOG, 'answers');
    await agree.click();
    await until(async () => (await bubbles(page)).some((t) => t.startsWith('客人购买了')), 3000, 'the agreed sale');
    await wid(page, `${DIALOG}/Next`).click();
    await wid(page, DIALOG).waitFor({ state: 'hidden', timeout: 3000 });
  });

  await check('closing the stall', page, async () => {
    await wid(page, `${ROOT}/Buttons/Leave`).click();
    await wid(page, ROOT).waitFor({ state: 'hidden', timeout: 3000 });
    await shot(page, 'stall-closed-844x390');
  });
});
