// End-to-end test of decorate mode: in the alley room the player switches to decorate mode,
// opens the sofa in the catalogue, drags the new sofa over the room with the mouse (red where it
// overlaps), buys it where it fits, leaves the room and comes back: the sofa stands where it was
// set down. Each screen is checked and photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/furniture.mjs
// It tests the client as built in dist/ (npm run build).
import {
  check, expect, lookAtBothSizes, messageOnTop, openGame, run, script, sleep, until, walkAndTap,
} from './lib.mjs';

const ROOT = 'DecorateCanvas';
const SOFA = 'fur_sofa_fabric';
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const text = async (loc) => ((await loc.count()) ? (await loc.first().innerText()).trim() : '');
const sofaPos = (page) => page.evaluate((n) => window.__lifesim.objectWorldPos(n), SOFA);

const prepare = (dataDir) => script(dataDir, ['game.new', 'prop.add Money 3000', 'save']);

// A mouse drag on the 3D view from the middle of the room to (x, y), in small steps.
async function drag(page, x, y) {
  const vp = page.viewportSize();
  const from = [vp.width * 0.5, vp.height * 0.4];
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  for (let i = 1; i <= 8; i++) {
    await page.mouse.move(from[0] + ((x - from[0]) * i) / 8, from[1] + ((y - from[1]) * i) / 8);
    await sleep(60);
  }
  await page.mouse.up();
  await sleep(250);
}

run({ serverArgs: ['--scene', 'Home_Small'], prepare }, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  const page = await context.newPage();
  await check('decorate mode opens in the room', page, async () => {
    await openGame(page, url);
    await wid(page, 'HudCanvas/LowerRight/Decorate').waitFor({ state: 'visible', timeout: 8000 });
    await wid(page, 'HudCanvas/LowerRight/Decorate').click();
    await wid(page, `${ROOT}/Decorate`).waitFor({ state: 'visible', timeout: 3000 });
    expect(!(await wid(page, 'HudCanvas/LowerRight/Bag').isVisible()), 'the lower-right buttons hide');
    await wid(page, `${ROOT}/Decorate/Tabs/livingroom`).click();
    await wid(page, `${ROOT}/Decorate/Sheet/${SOFA}/Open`).waitFor({ state: 'visible', timeout: 3000 });
    await lookAtBothSizes(page, `${ROOT}/Decorate`, 'furniture-catalogue');
  });

  await check('the sofa\'s detail panel', page, async () => {
    await wid(page, `${ROOT}/Decorate/Sheet/${SOFA}/Open`).click();
    await wid(page, `${ROOT}/Info`).waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(wid(page, `${ROOT}/Info/Head/Name`))) === '布艺沙发', 'the name');
    expect((await text(wid(page, `${ROOT}/Info/Price`))) === '基础价格：1200', 'the base price');
    expect((await text(wid(page, `${ROOT}/Info/Comfort`))) === '基础舒适：8', 'the base comfort');
    expect(await wid(page, `${ROOT}/Info/Variants/Variant1`).isVisible(), 'a second colour');
    await lookAtBothSizes(page, `${ROOT}/Info`, 'furniture-info');
  });

  let placedAt = null;
  await check('dragging the new sofa with the mouse and buying it where it fits', page, async () => {
    await wid(page, `${ROOT}/Info/Buttons/Preview`).click();
    await wid(page, `${ROOT}/Buy`).waitFor({ state: 'visible', timeout: 3000 });
    expect((await text(wid(page, `${ROOT}/Buy/Price`))) === '价格：1200', 'the price to pay');
    const vp = page.viewportSize();
    let sawRed = false;
    // First onto the old sofa and the wardrobe (the sofa turns red and is refused), then across
    // the room until a spot where it overlaps nothing.
    const spots = [[vp.width * 0.65, vp.height * 0.5], [vp.width * 0.37, vp.height * 0.55]];
    for (const fy of [0.35, 0.25, 0.45, 0.55]) for (const fx of [0.5, 0.35, 0.65, 0.25, 0.75]) spots.push([vp.width * fx, vp.height * fy]);
    for (const [x, y] of spots) {
      const was = await sofaPos(page);
      await drag(page, x, y);
      await until(async () => JSON.stringify(await sofaPos(page)) !== JSON.stringify(was), 2000, 'the sofa following the mouse').catch(() => {});
      await wid(page, `${ROOT}/Buy/Buy`).click();
      await sleep(300);
      if (!(await wid(page, `${ROOT}/Buy`).isVisible())) { placedAt = await sofaPos(page); break; }
      if (!sawRed) {
        sawRed = true;
        expect(await messageOnTop(page, '无法放置在该地方。'), 'the refusal is on top');
        await lookAtBothSizes(page, `${ROOT}/Buy`, 'furniture-overlap');
      }
    }
    expect(placedAt, 'the sofa was set down somewhere in the room');
    await lookAtBothSizes(page, `${ROOT}/Decorate`, 'furniture-placed');
    await wid(page, `${ROOT}/Decorate/Buttons/Exit`).click();
    await wid(page, 'HudCanvas/LowerRight/Bag').waitFor({ state: 'visible', timeout: 3000 });
  });

  await check('leaving and coming back: the sofa is there', page, async () => {
    await walkAndTap(page, 'Door_Out', '离开');
    await until(async () => !!(await page.evaluate(() => window.__lifesim.objectWorldPos('Door_HomeSmall'))), 15000, 'the town');
    await walkAndTap(page, 'Door_HomeSmall', '进入城中村单间');
    // The home's door opens the house panel; its 进入 leads in.
    await wid(page, 'HouseCanvas/House').waitFor({ state: 'visible', timeout: 5000 });
    await page.locator('[data-wid^="HouseCanvas/House/"][data-wid$="/Enter"]').first().click();
    await until(async () => !!(await sofaPos(page)), 15000, 'the sofa loaded in the room');
    const p = await sofaPos(page);
    const d = Math.hypot(p[0] - placedAt[0], p[2] - placedAt[2]);
    expect(d < 0.05, `the sofa stands where it was set down (${d.toFixed(3)} m off)`);
    await lookAtBothSizes(page, '', 'furniture-back');
  });
});
