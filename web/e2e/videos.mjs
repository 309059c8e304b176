// End-to-end test of the video workshop: a saved game opens in the internet café; the avatar sits
// down at a mid-range seat and opens 片场工坊, creates a video of 《糖果方阵》, records fragments,
// deletes one, edits the rest to its length and publishes it late at night; a second video's
// edits carry the clock to the day's tick (a whole day after the game began), and the first
// video's row shows its views and income, which are withdrawn. Every screen is photographed at
// both sizes and checked at the phone size.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/videos.mjs
// It tests the client as built in dist/ (npm run build).
import { bothSizes, buttonWith, check, confirmBehaviour, expect, messageOnTop, offScreen, openGame, overlaps, run, script, sleep, until, useObject } from './lib.mjs';

const PC = 'BehaviourCanvas/Computer';
const LIST = `${PC}/Workshop`;
const CREATE = `${PC}/CreateVideo`;
const RECORD = `${PC}/RecordVideo`;
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const text = async (page, id) => (await wid(page, id).innerText()).trim();

const sitDown = (page) => useObject(page, 'Seat01', '上机');

// Every control on screen and no labels over one another, at the size the page has now.
async function fits(page, root) {
  const off = await offScreen(page, root);
  expect(off.length === 0, `off screen: ${off.join(', ')}`);
  const over = await overlaps(page, root, { sliders: true });
  expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
}

// Opens the action panel through `button`, moves its bar to `step` (when it has one) and confirms.
async function runAction(page, button, name, step = 0) {
  await button.click();
  await confirmBehaviour(page, name, { step });
}

const rows = (page) => page.locator(`.c-videos-row[data-wid^="${LIST}/List/"]`);
const fragments = (page) => page.locator(`[data-wid^="${RECORD}/Fragments/Fragment"][data-wid$="/Delete"]`).count();
const clock = async (page) => text(page, `${PC}/Top/TimeT`);

const prepare = (dataDir) => script(dataDir, ['game.new', 'prop.add Money 1000', 'prop.add Inspiration 100',
  'prop.add VideoClip 9000', 'prop.add Popularity 20000', 'wait 09:00', 'wait 22:00', 'save']);

run({ serverArgs: ['--scene', 'NetCafe'], prepare }, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  const page = await context.newPage();
  let firstRow = null;

  await check('a café seat opens 片场工坊 with its empty list', page, async () => {
    await openGame(page, url);
    await sitDown(page);
    const icon = await until(() => buttonWith(page, '片场工坊', { inDialog: true }), 5000, 'the 片场工坊 icon');
    await icon.click();
    await wid(page, LIST).waitFor({ state: 'visible', timeout: 5000 });
    expect((await text(page, `${LIST}/Money/WithDrawMoney`)) === '可提现：0元', 'the withdrawable sum');
    await fits(page, LIST);
    await bothSizes(page, 'videos-list-empty');
  });

  await check('a video is created for a game this computer runs; an empty title is refused', page, async () => {
    await wid(page, `${LIST}/Header/New`).click();
    await wid(page, CREATE).waitFor({ state: 'visible', timeout: 5000 });
    const games = await page.locator(`button.w-toggle[data-wid^="${CREATE}/Games/"]`).allInnerTexts();
    expect(games.length === 5 && games.some((g) => g.includes('《糖果方阵》')) && !games.some((g) => g.includes('《天穹竞技场》')),
      `games listed: ${games.join(' ')}`);
    await fits(page, CREATE);
    await wid(page, `${CREATE}/Create`).click();
    expect((await messageOnTop(page, '视频名字不能为空！')) === 'top', 'the empty-name warning on top');
    const input = page.locator(`[data-wid="${CREATE}/Name"] input`);
    await input.fill('<b>糖果</b>速通');
    await input.press('Enter');
    await sleep(300);
    await bothSizes(page, 'videos-create');
    await wid(page, `${CREATE}/Create`).click();
    await wid(page, CREATE).waitFor({ state: 'hidden', timeout: 5000 });
    firstRow = rows(page).first();
    await until(async () => (await firstRow.count()) || null, 5000, 'the new row');
    const row = await firstRow.innerText();
    expect(row.includes('<b>糖果</b>速通') && row.includes('初始制作'), `row: ${row}`);
  });

  await check('fragments are recorded, one is deleted, and the list shows their figures', page, async () => {
    await firstRow.locator('button.w-button', { hasText: '继续制作' }).click();
    await wid(page, RECORD).waitFor({ state: 'visible', timeout: 5000 });
    expect((await text(page, `${RECORD}/Header/Name`)) === '<b>糖果</b>速通', 'the title as typed');
    for (let i = 0; i < 3; i++) {
      await runAction(page, wid(page, `${RECORD}/Actions/Record`), '录制视频');
      await until(async () => (await fragments(page)) === i + 1 || null, 5000, `fragment ${i + 1}`);
    }
    expect((await text(page, `${RECORD}/Info/Count`)) === '3个', 'three fragments');
    const line = await wid(page, `${RECORD}/Fragments`).innerText();
    expect(/\d+分/.test(line) && /(完美|有趣|无趣|劣质)/.test(line), `fragment lines: ${line}`);
    await fits(page, RECORD);
    await bothSizes(page, 'videos-record');
    await page.locator(`[data-wid^="${RECORD}/Fragments/Fragment"][data-wid$="/Delete"]`).nth(1).click();
    await until(async () => (await fragments(page)) === 2 || null, 5000, 'two fragments left');
    await until(async () => (await text(page, `${RECORD}/Info/Count`)) === '2个' || null, 5000, 'the count of two');
  });

  await check('post-production edits the video to its length and it is published', page, async () => {
    await wid(page, `${RECORD}/Actions/Enter`).click();
    await wid(page, `${RECORD}/PostProduction`).waitFor({ state: 'visible', timeout: 5000 });
    const ability = await text(page, `${RECORD}/PostProduction/Ability`);
    expect(ability === '当前后期制作能力：38分每5小时', `ability: ${ability}`);
    expect(/^0分\/总时长：\d+分$/.test(await text(page, `${RECORD}/PostProduction/Bar/Progress`)), 'progress at 0');
    await fits(page, RECORD);
    await bothSizes(page, 'videos-postproduction');
    await runAction(page, wid(page, `${RECORD}/PostProduction/Actions/Edit`), '后期制作', 4);
    // The client counts numbers up to their new value.
    await until(async () => {
      const done = await text(page, `${RECORD}/PostProduction/Bar/Progress`);
      const [, edited, total] = done.match(/^(\d+)分\/总时长：(\d+)分$/) || [];
      return edited && edited === total;
    }, 5000, 'the edit at its length');
    await wid(page, `${RECORD}/PostProduction/Actions/Publish`).waitFor({ state: 'visible', timeout: 5000 });
    await fits(page, RECORD);
    await bothSizes(page, 'videos-edited');
    await wid(page, `${RECORD}/PostProduction/Actions/Publish`).click();
    expect((await messageOnTop(page, '视频已发布，请在个人信息中查看！')) === 'top', 'the publish message on top');
    await wid(page, RECORD).waitFor({ state: 'hidden', timeout: 5000 });
    await sleep(1500);
    const row = await firstRow.innerText();
    expect(row.includes('发布时间：') && row.includes('播放：0') && row.includes('推广（100元）'), `row: ${row}`);
    await fits(page, LIST);
    await bothSizes(page, 'videos-published');
  });

  await check('a day later the published video has views and income, and they are withdrawn', page, async () => {
    // A second video's edits carry the clock to the day's tick, 08:00.
    await wid(page, `${LIST}/Header/New`).click();
    await wid(page, CREATE).waitFor({ state: 'visible', timeout: 5000 });
    const input = page.locator(`[data-wid="${CREATE}/Name"] input`);
    await input.fill('第二期');
    await input.press('Enter');
    await sleep(300);
    await wid(page, `${CREATE}/Create`).click();
    await wid(page, CREATE).waitFor({ state: 'hidden', timeout: 5000 });
    const second = rows(page).nth(1);
    await second.locator('button.w-button', { hasText: '继续制作' }).click();
    await wid(page, RECORD).waitFor({ state: 'visible', timeout: 5000 });
    for (let i = 0; i < 3; i++) await runAction(page, wid(page, `${RECORD}/Actions/Record`), '录制视频');
    await wid(page, `${RECORD}/Actions/Enter`).click();
    const start = await clock(page);
    const viewed = async () => /播放：[1-9]/.test(await firstRow.innerText());
    for (let i = 0; i < 3 && !(await viewed()); i++) {
      await runAction(page, wid(page, `${RECORD}/PostProduction/Actions/Edit`), '后期制作', i ? 4 : 1);
      await sleep(1500);
    }
    console.log(`# the clock went from ${start} to ${await clock(page)}`);
    await wid(page, `${RECORD}/Header/Back`).click();
    await wid(page, RECORD).waitFor({ state: 'hidden', timeout: 5000 });
    const row = await until(async () => {
      const t = await firstRow.innerText();
      const m = t.match(/播放：(\d+)\s+收入：(\d+)/);
      return m && Number(m[1]) > 0 ? { t, views: Number(m[1]), income: Number(m[2]) } : null;
    }, 8000, 'views on the first video');
    console.log(`# after the day: ${row.views} views, ${row.income} yuan`);
    expect(row.income > 0, `income: ${row.t}`);
    const sum = await text(page, `${LIST}/Money/WithDrawMoney`);
    expect(sum === `可提现：${row.income}元`, `withdrawable: ${sum}`);
    await fits(page, LIST);
    await bothSizes(page, 'videos-a-day-later');
    await wid(page, `${LIST}/Money/WithDraw`).click();
    await until(async () => (await text(page, `${LIST}/Money/WithDrawMoney`)) === '可提现：0元' || null, 5000, 'the sum paid out');
    await bothSizes(page, 'videos-withdrawn');
  });

  await check('the video site leads to the own videos, without making them on a café screen too', page, async () => {
    await wid(page, `${LIST}/Header/Back`).click();
    const site = await until(() => buttonWith(page, '片刻视频', { inDialog: true }), 5000, 'the 片刻视频 icon');
    await site.click();
    await wid(page, `${PC}/Videos`).waitFor({ state: 'visible', timeout: 5000 });
    // The learning videos scroll; the header with the way to the own videos stays in view.
    const off = await offScreen(page, `${PC}/Videos`, ['Header']);
    expect(off.length === 0, `off screen: ${off.join(', ')}`);
    await bothSizes(page, 'videos-site');
    await wid(page, `${PC}/Videos/Header/Mine`).click();
    await wid(page, LIST).waitFor({ state: 'visible', timeout: 5000 });
    await wid(page, `${LIST}/Header/Back`).click();
    await wid(page, `${PC}/Videos/Header/Back`).click();
  });
  await context.close();
});
