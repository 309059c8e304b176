// End-to-end test of the lottery and fundraising: in the afternoon the avatar walks to the kiosk on
// the square, buys a scratch card, scratches it with real mouse drags over the card until the
// prize can be collected, and collects it; then the phone's 微光公益 app lists the orders and one
// donation is typed and given. Each screen is checked and photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/luck.mjs
// It tests the client as built in dist/ (npm run build).
import {
  check, expect, lookAtBothSizes, messageOnTop, openGame, run, script, sleep, until, walkAndTap,
} from './lib.mjs';

const LOTTERY = 'LotteryCanvas/Lottery';
const CHARITY = 'RaiseFundCanvas/Charity';
const PHONE = 'PhoneCanvas/Phone';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const text = async (loc) => ((await loc.count()) ? (await loc.first().innerText()).trim() : '');
// The money chip of the HUD (its number counts up or down to a new value).
const money = async (page) => Number((await text(page.locator('[data-wid="HudCanvas/Hud/Money"]'))).replace(/[^\d-]/g, ''));
const look = (page, root, label) => lookAtBothSizes(page, root, `luck-${label}`);

const prepare = (dataDir) => script(dataDir, ['game.new', 'prop.add Money 500', 'time.add 600', 'save']);

run({ serverArgs: ['--scene', 'Village1'], prepare }, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  const page = await context.newPage();
  const card = `${LOTTERY}/Body/Controls/Card`;
  const buy = wid(page, `${LOTTERY}/Buttons/Buy`);
  const collect = wid(page, `${LOTTERY}/Buttons/Collect`);

  await check('walking to the kiosk and opening the lottery', page, async () => {
    await openGame(page, url);
    await walkAndTap(page, 'LotteryKiosk', '刮彩票', [[30, 22], [30, 40], [46, 40], [74, 40], [75.5, 48], [77, 56], [83, 63]]);
    await wid(page, LOTTERY).waitFor({ state: 'visible', timeout: 5000 });
    await wid(page, `${card}/Cover`).waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(buy)) === '购买（5元）', `buy button ${await text(buy)}`);
    expect(await collect.isDisabled(), 'collecting before buying');
    await look(page, LOTTERY, 'card');
  });

  let prize = '';
  await check('buying takes 5 yuan and lifts the cover', page, async () => {
    const before = await money(page);
    expect(Number.isFinite(before), 'no money on the HUD');
    await buy.click();
    await wid(page, `${card}/Cover`).waitFor({ state: 'hidden', timeout: 3000 });
    await until(async () => (await money(page)) === before - 5, 3000, `money ${before} - 5`);
    await until(async () => await buy.isDisabled(), 3000, 'the buy button to lock');
    prize = await text(page.locator(`[data-wid="${card}/Surface"] .w-scratch-prize`));
    expect(prize === '谢谢惠顾' || /^\d+元$/.test(prize), `prize text ${prize}`);
    expect((await text(wid(page, `${LOTTERY}/Body/Controls/Progress`))).startsWith('已刮开0%'), 'progress starts at 0');
  });

  await check('scratching with the mouse unlocks collecting', page, async () => {
    const box = await page.locator(`[data-wid="${card}/Surface"] canvas`).boundingBox();
    expect(box && box.width > 50 && box.height > 30, 'the scratch surface has no size');
    // A short stroke first: not enough to collect.
    await page.mouse.move(box.x + 10, box.y + 10);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 3, box.y + 14, { steps: 6 });
    await page.mouse.up();
    await sleep(300);
    expect(await collect.isDisabled(), 'one stroke unlocked collecting');
    await look(page, LOTTERY, 'scratching');
    // Then back and forth over the whole card.
    await page.mouse.move(box.x + 4, box.y + 4);
    await page.mouse.down();
    const rowsN = 8;
    for (let i = 0; i <= rowsN; i++) {
      const y = box.y + 4 + ((box.height - 8) * i) / rowsN;
      await page.mouse.move(i % 2 ? box.x + 4 : box.x + box.width - 4, y, { steps: 12 });
    }
    await page.mouse.up();
    await until(async () => !(await collect.isDisabled()), 5000, 'the collect button');
    const progress = await text(wid(page, `${LOTTERY}/Body/Controls/Progress`));
    const pct = Number((/已刮开(\d+)%/.exec(progress) || [])[1]);
    expect(pct > 80, `progress ${progress}`);
    await look(page, LOTTERY, 'scratched');
  });

  await check('collecting pays the prize and lays a new card', page, async () => {
    const before = await money(page);
    await collect.click();
    await wid(page, `${card}/Cover`).waitFor({ state: 'visible', timeout: 3000 });
    await until(async () => !(await buy.isDisabled()), 3000, 'a new card to buy');
    const won = prize === '谢谢惠顾' ? 0 : Number(prize.replace('元', ''));
    expect(Number.isFinite(before), 'no money on the HUD');
    await until(async () => (await money(page)) === before + won, 3000, `money ${before} + ${won}`);
    await wid(page, `${LOTTERY}/Buttons/Close`).click();
    await wid(page, LOTTERY).waitFor({ state: 'hidden', timeout: 3000 });
  });

  await check('the phone opens 微光公益 with the open orders', page, async () => {
    await wid(page, 'HudCanvas/LowerRight/Phone').click();
    await wid(page, PHONE).waitFor({ state: 'visible', timeout: 5000 });
    const app = page.locator(`[data-wid^="${PHONE}/"][data-wid$="/Apps/charity"]`);
    expect((await text(app)).includes('微光公益'), 'no 微光公益 icon');
    await app.click();
    await wid(page, CHARITY).waitFor({ state: 'visible', timeout: 5000 });
    const story = page.locator(`[data-wid^="${CHARITY}/Body/Rows/Funds/Fund"][data-wid$="/Story"]`).first();
    await story.waitFor({ state: 'visible', timeout: 3000 });
    expect(((await text(story)).match(/！/g) || []).length === 3, `story ${await text(story)}`);
    await look(page, CHARITY, 'page');
  });

  await check('typing an amount previews the popularity and donating thanks', page, async () => {
    const give = page.locator(`[data-wid^="${CHARITY}/Body/Controls/Give"]:visible`).first();
    const input = give.locator('input[type=text]');
    await input.fill('50');
    await input.press('Enter');
    const preview = give.locator('[data-wid$="/Preview"]');
    await until(async () => (await text(preview)) === '捐款50 +2人气', 3000, 'the preview of 50');
    await look(page, CHARITY, 'preview');
    const before = await money(page);
    await give.locator('[data-wid$="/Donate"]').click();
    expect(await messageOnTop(page, '感谢您的捐款！'), 'the thanks are on top');
    const given = page.locator(`[data-wid^="${CHARITY}/Body/Rows/Funds/Fund"][data-wid$="/Given"]`).first();
    await until(async () => (await text(given)) === '已捐出50', 3000, 'the given amount');
    await until(async () => (await money(page)) === before - 50, 3000, 'money down by 50');
    await look(page, CHARITY, 'donated');
  });

  await check('a typed text that is no whole number is refused on top', page, async () => {
    const give = page.locator(`[data-wid^="${CHARITY}/Body/Controls/Give"]:visible`).first();
    const input = give.locator('input[type=text]');
    await input.fill('5.5');
    await input.press('Enter');
    expect(await messageOnTop(page, '请输入整数金额'), 'the warning is on top');
    await wid(page, `${CHARITY}/Buttons/Close`).click();
    await wid(page, CHARITY).waitFor({ state: 'hidden', timeout: 3000 });
  });
});
