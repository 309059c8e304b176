// End-to-end test of the town as a new player meets it on a phone held sideways: out of the alley
// room through the loading scene into 栖梧镇, the minimap, into the supermarket and out again
// (the minimap hides indoors and comes back outside), a taxi to 云港新区 and back. Screenshots of
// each place, the loading scene, the taxi panel and the minimap at 844×390 and 1280×720.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/world.mjs
// It tests the client as built in dist/ (npm run build).
import { bothSizes, buttonWith, check, expect, openGame, run, shot, sleep, until, walkAndTap, where } from './lib.mjs';

const TITLE = 'HudCanvas/SceneName';
const CLOCK = 'HudCanvas/Hud/Clock';
const LOADING = 'LoadingCanvas/Panel';
const TAXI = 'TaxiCanvas/Taxi';
const MAP_BTN = 'HudCanvas/LowerRight/Map';
const PHONE = { width: 844, height: 390 };

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const shown = async (page, id) => (await wid(page, id).count()) > 0 && wid(page, id).first().isVisible();
const textOf = async (page, id) => ((await shown(page, id)) ? ((await wid(page, id).first().textContent()) ?? '').trim() : '');
const minutes = (t) => {
  const m = /(\d+):(\d+)/.exec(t);
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
};

/** Waits through the loading scene until the scene's title reads `title`. */
async function arriveAt(page, title, { shootLoading = '' } = {}) {
  if (shootLoading) {
    await wid(page, LOADING).first().waitFor({ state: 'visible', timeout: 5000 });
    await bothSizes(page, shootLoading);
  }
  await until(async () => (await textOf(page, TITLE)) === title, 20000, `the title ${title}`);
  await until(async () => !(await shown(page, LOADING)), 5000, 'the loading scene to end');
  await sleep(500);
}

run({}, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: PHONE });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });

  await check('a new game opens in the alley room', page, async () => {
    await openGame(page, url);
    expect(!(await shown(page, MAP_BTN)), 'the map button shows in a room');
  });

  await check('the room door leads through the loading scene into 栖梧镇', page, async () => {
    await walkAndTap(page, 'Door_Out', '离开');
    await arriveAt(page, '栖梧镇', { shootLoading: 'world-loading' });
    const tip = await textOf(page, `${LOADING}/Tip`);
    console.log(`# arrived in town; loading tip was "${tip}"`);
    const me = await page.evaluate(() => window.__lifesim.avatarPos());
    const door = await where(page, 'Door_HomeSmall');
    expect(me && door && Math.hypot(me[0] - door[0], me[2] - door[1]) < 4, `the avatar is not by the home door (${me}) (${door})`);
    await bothSizes(page, 'world-town');
  });

  await check('in town the empty vehicle button warns', page, async () => {
    await wid(page, 'HudCanvas/Ways/Vehicle').click();
    await page.locator('text=载具按钮没有登录任何载具').first().waitFor({ state: 'visible', timeout: 3000 });
    await shot(page, 'world-vehicle-warning-844x390');
  });

  await check('the minimap shows in town when the map button is tapped', page, async () => {
    await until(() => shown(page, MAP_BTN), 3000, 'the map button in town');
    await wid(page, MAP_BTN).click();
    await until(() => page.evaluate(() => window.__lifesim.minimapShown), 3000, 'the minimap');
    // On the phone the title, the minimap and the interface's groups do not cover each other.
    const box = async (sel) => page.locator(sel).first().boundingBox();
    const parts = [
      ['title', await box(`[data-wid="${TITLE}"]`)],
      ['minimap', await box('#minimap')],
      ['status bar', await box('[data-wid="HudCanvas/Hud"]')],
      ['ways', await box('[data-wid="HudCanvas/Ways"]')],
      ['lower buttons', await box('[data-wid="HudCanvas/LowerRight"]')],
    ];
    const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    for (const [name, b] of parts) expect(b, `no ${name} on screen`);
    for (let i = 0; i < parts.length; i++)
      for (let j = i + 1; j < parts.length; j++)
        expect(!overlap(parts[i][1], parts[j][1]), `${parts[i][0]} covers ${parts[j][0]}`);
    await bothSizes(page, 'world-minimap');
  });

  await check('the supermarket is entered through its door and left again', page, async () => {
    await walkAndTap(page, 'Door_Market', '进入满仓超市', [[30, 22], [30, 40], [46, 40]]);
    await arriveAt(page, '满仓超市');
    expect(!(await shown(page, MAP_BTN)), 'the map button shows indoors');
    expect(!(await page.evaluate(() => window.__lifesim.minimapShown)), 'the minimap shows indoors');
    await bothSizes(page, 'world-market');
    await walkAndTap(page, 'Exit', '离开');
    await arriveAt(page, '栖梧镇');
    const me = await page.evaluate(() => window.__lifesim.avatarPos());
    expect(me && Math.hypot(me[0] - 46, me[2] - 38) < 4, `not outside the supermarket (${me})`);
    await until(() => page.evaluate(() => window.__lifesim.minimapShown), 3000, 'the minimap back without a tap');
  });

  let before = '';
  await check('a taxi from the square rides to 云港新区', page, async () => {
    await walkAndTap(page, 'Taxi_Stop', '打车', [[46, 40], [74, 40]]);
    await wid(page, TAXI).first().waitFor({ state: 'visible', timeout: 5000 });
    const rows = (await wid(page, TAXI).first().textContent()) ?? '';
    expect(/云港新区/.test(rows) && /松岭山庄/.test(rows), `the taxi panel lists ${rows}`);
    expect(/\d+元 \d+分钟/.test(rows), `no fare and minutes in ${rows}`);
    await bothSizes(page, 'world-taxi');
    before = await textOf(page, CLOCK);
    const row = page.locator(`[data-wid^="${TAXI}/"] button.w-button:visible`, { hasText: '云港新区' }).first();
    await row.click();
    const ok = await until(() => buttonWith(page, '确认', { inDialog: true }), 3000, 'the fare question');
    await ok.click();
    await arriveAt(page, '云港新区');
    const after = await textOf(page, CLOCK);
    const ride = ((minutes(after) - minutes(before)) % 1440 + 1440) % 1440;
    console.log(`# taxi: ${rows.replace(/\s+/g, ' ')}; clock ${before} → ${after}`);
    expect(ride >= 25, `the ride took ${ride} game minutes`);
    await bothSizes(page, 'world-yungang');
  });

  await check('a taxi from 云港新区 rides back to 栖梧镇', page, async () => {
    await walkAndTap(page, 'Taxi_Stop_Arrive', '打车');
    await wid(page, TAXI).first().waitFor({ state: 'visible', timeout: 5000 });
    const row = page.locator(`[data-wid^="${TAXI}/"] button.w-button:visible`, { hasText: '栖梧镇' }).first();
    await row.click();
    const ok = await until(() => buttonWith(page, '确认', { inDialog: true }), 3000, 'the fare question');
    await ok.click();
    await arriveAt(page, '栖梧镇');
    const me = await page.evaluate(() => window.__lifesim.avatarPos());
    expect(me && Math.hypot(me[0] - 78, me[2] - 43) < 6, `not at the town's taxi stand (${me})`);
  });

  await check('no errors in the page', page, async () => {
    expect(errors.length === 0, errors.slice(0, 3).join('; '));
  });
});
