// End-to-end test of the bank: the avatar walks to the ATM, borrows against its work
// experience, invests and withdraws, then walks to the stock terminal, buys a stock in lots,
// looks at its chart, sells it, and goes back to repay the loan. Each screen is checked and
// photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/finance.mjs
// It tests the client as built in dist/ (npm run build).
import {
  check, expect, lookAtBothSizes, messageOnTop, openGame, run, script, shot, sleep, until, useObject,
} from './lib.mjs';

const ATM = 'AtmCanvas/Atm';
const MARKET = 'StockCanvas/Market';
const TRADE = 'StockCanvas/Trade';
const GRAPH = 'StockCanvas/Graph';
const STOCK = 'stk_qinghe_farm';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const part = (page, root, tail) => page.locator(`[data-wid^="${root}/"][data-wid$="/${tail}"]`).first();
const text = async (loc) => ((await loc.count()) ? (await loc.first().innerText()).trim() : '');
const look = (page, root, label) => lookAtBothSizes(page, root, `finance-${label}`);

async function typeInto(page, root, tail, value) {
  const inp = part(page, root, tail).locator('input');
  await inp.fill(String(value));
  await inp.press('Enter');
  await sleep(150);
}

async function openAtm(page) {
  await useObject(page, 'ATM', 'ATM·贷款与理财');
  await wid(page, ATM).waitFor({ state: 'visible', timeout: 5000 });
}

// A week in (Monday again, 08:00): the market has a week of prices to chart.
const prepare = (dataDir) => script(dataDir, ['game.new', ...Array(7).fill('time.add 1440'), 'prop.add Money 8000', 'prop.add Job 600', 'save']);
const tenths = (s) => Math.round(Number(s) * 10);

run({ serverArgs: ['--scene', 'Bank'], prepare }, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  const page = await context.newPage();

  await check('the ATM shows the loan limit and borrowing pays out', page, async () => {
    await openGame(page, url);
    await openAtm(page);
    const hint = await part(page, ATM, 'Borrow/Amount').locator('input').getAttribute('placeholder');
    expect(hint === '最多可贷款3500', `the limit hint ${hint}`);
    await look(page, ATM, 'atm');
    await typeInto(page, ATM, 'Borrow/Amount', 2000);
    await part(page, ATM, 'Borrow/Loan').click();
    expect(await messageOnTop(page, '贷款成功30天后将自动收款，也可提前还款！'), 'the loan message is on top');
    await part(page, ATM, 'Repay/Due').waitFor({ state: 'visible', timeout: 3000 });
    const due = await text(part(page, ATM, 'Repay/Due'));
    expect(/^在.+时需还款：2600$/.test(due), `the repayment ${due}`);
    await look(page, ATM, 'loan');
  });

  await check('investing and withdrawing', page, async () => {
    await typeInto(page, ATM, 'Input/Amount', 150);
    await part(page, ATM, 'Input/Invest').click();
    expect(await messageOnTop(page, '金额超出办理范围。'), 'below 200 is refused on top');
    await typeInto(page, ATM, 'Input/Amount', 1000);
    await part(page, ATM, 'Input/Invest').click();
    await part(page, ATM, 'Running/Values').waitFor({ state: 'visible', timeout: 3000 });
    const values = await text(part(page, ATM, 'Running/Values'));
    expect(values.includes('初始金额：1000') && values.includes('当前金额：1000'), `the investment ${values}`);
    await look(page, ATM, 'invest');
    await part(page, ATM, 'Running/Withdraw').click();
    expect(await messageOnTop(page, '提现成功。'), 'the withdrawal message');
    await part(page, ATM, 'Input/Invest').waitFor({ state: 'visible', timeout: 3000 });
    await part(page, ATM, 'Header/Close').click();
    await wid(page, ATM).waitFor({ state: 'hidden', timeout: 3000 });
  });

  await check('the stock terminal lists the market', page, async () => {
    await useObject(page, 'StockTerminal', '股票交易');
    await wid(page, MARKET).waitFor({ state: 'visible', timeout: 5000 });
    await until(async () => (await page.locator(`[data-wid^="${MARKET}/"][data-wid$="/Pick"]`).count()) === 8, 3000, 'eight rows');
    expect((await text(part(page, MARKET, `Row_${STOCK}/Pick`))) === '青禾农牧', 'the row names 青禾农牧');
    const price = await text(part(page, MARKET, `Row_${STOCK}/Price`));
    expect(/^\d+\.\d$/.test(price), `a price with one decimal: ${price}`);
    expect(await part(page, MARKET, 'Buttons/Buy').isDisabled(), 'buying waits for a chosen row');
    await look(page, MARKET, 'market');
  });

  await check('buying three lots', page, async () => {
    await part(page, MARKET, `Row_${STOCK}/Pick`).click();
    await until(async () => !(await part(page, MARKET, 'Buttons/Buy').isDisabled()), 3000, 'buy enabled');
    await part(page, MARKET, 'Buttons/Buy').click();
    await wid(page, TRADE).waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(part(page, TRADE, 'Header/Title'))) === '青禾农牧 剩余股份', 'the buy title');
    await typeInto(page, TRADE, 'Amount', 25);
    await until(async () => (await text(part(page, TRADE, 'Line/Shares'))) === '20股', 3000, '25 to round to 20');
    await part(page, TRADE, 'Steps/StepP10').click();
    await until(async () => (await text(part(page, TRADE, 'Line/Shares'))) === '30股', 3000, 'a lot step up');
    const cost = Math.trunc((tenths(await text(part(page, MARKET, `Row_${STOCK}/Price`))) * 30) / 10);
    expect((await text(part(page, TRADE, 'Line/Price'))) === `${cost}元`, `thirty cost ${cost}`);
    await look(page, TRADE, 'buy');
    await part(page, TRADE, 'Buttons/Confirm').click();
    await wid(page, TRADE).waitFor({ state: 'hidden', timeout: 3000 });
    await until(async () => (await text(part(page, MARKET, `Row_${STOCK}/Held`))) === '30', 3000, '30 held');
    const total = await text(part(page, MARKET, 'Total'));
    expect(/^持仓总值：\d+元$/.test(total) && total !== '持仓总值：0元', `the holdings total ${total}`);
  });

  await check('the chart of the stock', page, async () => {
    await part(page, MARKET, 'Buttons/Chart').click();
    await wid(page, GRAPH).waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(part(page, GRAPH, 'Header/Title'))) === '青禾农牧 股票近15日走势图', 'the chart title');
    await until(async () => (await page.locator(`[data-wid="${GRAPH}/Body/Rows/Chart"] polyline`).count()) > 0
      || (await page.locator(`[data-wid^="${GRAPH}/"] .w-chart:not(.empty) polyline`).count()) > 0, 3000, 'the drawn line');
    await look(page, GRAPH, 'chart');
    await part(page, GRAPH, 'Buttons/Back').click();
    await wid(page, GRAPH).waitFor({ state: 'hidden', timeout: 3000 });
  });

  await check('selling what is held', page, async () => {
    await part(page, MARKET, 'Buttons/Sell').click();
    await wid(page, TRADE).waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(part(page, TRADE, 'Header/Title'))) === '青禾农牧 持有股份', 'the sell title');
    await typeInto(page, TRADE, 'Amount', 100);
    await until(async () => (await text(part(page, TRADE, 'Line/Shares'))) === '30股', 3000, 'capped at 30');
    await look(page, TRADE, 'sell');
    await part(page, TRADE, 'Buttons/Confirm').click();
    await until(async () => (await text(part(page, MARKET, `Row_${STOCK}/Held`))) === '0', 3000, 'nothing held');
    await part(page, MARKET, 'Header/Close').click();
    await wid(page, MARKET).waitFor({ state: 'hidden', timeout: 3000 });
  });

  await check('repaying the loan at the ATM', page, async () => {
    await openAtm(page);
    await part(page, ATM, 'Repay/Repay').click();
    expect(await messageOnTop(page, '还款成功！感谢您的合作！'), 'the repayment message');
    await part(page, ATM, 'Borrow/Loan').waitFor({ state: 'visible', timeout: 3000 });
    await shot(page, 'finance-repaid-844x390');
  });
});
