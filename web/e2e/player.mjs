// The main interface and the avatar on a phone held sideways: every control of the main
// interface on screen without overlap, the way buttons switching the way, and the avatar
// posed by its way while it moves.
import { check, expect, openGame, run, shot, sleep, until } from './lib.mjs';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const IDS = [
  'HudCanvas/Hud', 'HudCanvas/Ways/Walk', 'HudCanvas/Ways/Run', 'HudCanvas/Ways/Vehicle',
  'HudCanvas/LowerRight/Bag', 'HudCanvas/LowerRight/Setting', 'HudCanvas/LowerRight/Save',
];
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const pose = (page) => page.evaluate(() => window.__lifesim.avatarAnim?.() ?? null);

run({}, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  const page = await context.newPage();

  await check('844x390: the main interface is all on screen without overlap', page, async () => {
    await openGame(page, url);
    const boxes = [];
    for (const id of IDS) {
      const w = wid(page, id);
      await w.waitFor({ state: 'visible', timeout: 5000 });
      const b = await w.boundingBox();
      expect(b && b.x >= 0 && b.y >= 0 && b.x + b.width <= 844 && b.y + b.height <= 390, `${id} is off the screen`);
      boxes.push([id, b]);
    }
    // Buttons of one group may touch; the groups themselves must not cover each other.
    const groups = [boxes[0], ['ways', union(boxes.slice(1, 4))], ['lower', union(boxes.slice(4))]];
    for (let i = 0; i < groups.length; i++)
      for (let j = i + 1; j < groups.length; j++)
        expect(!overlap(groups[i][1], groups[j][1]), `${groups[i][0]} overlaps ${groups[j][0]}`);
    await shot(page, 'player-main-844x390');
  });

  await check('844x390: the run button switches the way and the avatar runs', page, async () => {
    await wid(page, 'HudCanvas/Ways/Run').click();
    await until(async () => (await wid(page, 'HudCanvas/Ways/Run').getAttribute('class'))?.includes('on'), 3000, 'the run button on');
    await page.keyboard.down('w');
    await until(async () => (await pose(page)) === 'run', 3000, 'the avatar to be posed running');
    await sleep(300);
    await shot(page, 'player-running-844x390');
    await page.keyboard.up('w');
    await until(async () => (await pose(page)) === 'idle', 3000, 'the avatar to stand once released');
    await wid(page, 'HudCanvas/Ways/Walk').click();
  });

  await check('844x390: the home allows no vehicle: its vehicle button cannot be used', page, async () => {
    await until(async () => (await wid(page, 'HudCanvas/Ways/Vehicle').getAttribute('class'))?.includes('disabled'), 3000, 'the vehicle button disabled');
    await shot(page, 'player-vehicle-disabled-844x390');
  });
  await context.close();
});

function union(list) {
  const xs = list.map(([, b]) => b);
  const x = Math.min(...xs.map((b) => b.x));
  const y = Math.min(...xs.map((b) => b.y));
  return { x, y, width: Math.max(...xs.map((b) => b.x + b.width)) - x, height: Math.max(...xs.map((b) => b.y + b.height)) - y };
}
