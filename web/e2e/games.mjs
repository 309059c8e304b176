// End-to-end test of the game library and the boosting board: at home the computer's 游戏库
// opens, 《糖果方阵》 is bought and played for an hour through the behaviour panel's confirm, and
// on the next morning's board (练级帮) an order is taken. At both sizes, with every control on
// screen and no overlapping labels.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/games.mjs
// It tests the client as built in dist/ (npm run build).
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { check, confirmBehaviour, expect, offScreen, openGame, overlaps, run, shot, startServer, stopServer, until, useObject, webDir } from './lib.mjs';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
const PC = 'BehaviourCanvas/Computer';
const BEH = 'BehaviourCanvas/Behavior';

async function openComputer(page) {
  await useObject(page, 'Computer', '使用电脑');
  await wid(page, `${PC}/Desktop`).waitFor({ state: 'visible', timeout: 5000 });
}

async function onScreen(page, root) {
  const off = await offScreen(page, root);
  expect(off.length === 0, `off screen: ${off.join(', ')}`);
  const over = await overlaps(page, root, { sliders: true });
  expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
}

run({}, async ({ browser, port, dataDir }) => {
  // A saved game with money for two games and deposits, on the morning after its first night,
  // so the board has the day's orders (the seed gives it some for 《糖果方阵》 and 《深渊钓手》).
  await stopServer();
  const script = 'game.new\nprop.add Money 2000\nwait 07:00\nwait 08:30\nsave\n';
  const res = spawnSync(bin, ['--data-dir', dataDir, '--content', content, '--seed', '2', '--script', '-'], { input: script, encoding: 'utf8' });
  expect(res.status === 0, `the script failed: ${res.stdout}${res.stderr}`);
  const proc = await startServer(port, dataDir, []);

  for (const [w, h] of [[1280, 720], [844, 390]]) {
    const size = `${w}x${h}`;
    const context = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await context.newPage();

    await check(`${size}: 游戏库 lists the six games and a game's card shows every control`, page, async () => {
      await openGame(page, proc.url);
      await openComputer(page);
      await wid(page, `${PC}/Desktop/sw_games`).click();
      await wid(page, `${PC}/Games`).waitFor({ state: 'visible', timeout: 5000 });
      await until(async () => (await page.locator(`[data-wid^="${PC}/Games/List/game_"]`).count()) >= 6 || null, 5000, 'six rows');
      await onScreen(page, `${PC}/Games`);
      await shot(page, `games-${size}-list`);
      await wid(page, `${PC}/Games/List/game_candy`).click();
      await wid(page, `${PC}/GameInfo`).waitFor({ state: 'visible', timeout: 5000 });
      await onScreen(page, `${PC}/GameInfo`);
      await shot(page, `games-${size}-card`);
    });

    await check(`${size}: 《糖果方阵》 is bought and played for an hour`, page, async () => {
      const buy = wid(page, `${PC}/GameInfo/Actions/Buy`);
      if (await buy.isVisible()) {
        await buy.click();
        await wid(page, `${PC}/GameInfo/Actions/Play`).waitFor({ state: 'visible', timeout: 5000 });
      }
      await wid(page, `${PC}/GameInfo/Actions/Play`).click();
      await confirmBehaviour(page, '玩游戏', { before: async () => {
        const text = await wid(page, BEH).innerText();
        expect(text.includes('熟练度'), `behaviour panel without the 熟练度 rows: ${text.slice(0, 160)}`);
        await shot(page, `games-${size}-play`);
      } });
      const hours = await until(async () => {
        const t = await wid(page, `${PC}/GameInfo/Facts/PlayTime`).innerText();
        return t.endsWith('时') && t !== '0时' ? t : null;
      }, 5000, 'the hours played');
      expect(/^\d+时$/.test(hours), `hours ${hours}`);
      await shot(page, `games-${size}-played`);
      await wid(page, `${PC}/GameInfo/Header/Back`).click();
      await wid(page, `${PC}/Games/Header/Back`).click();
    });

    // The order is taken at the first size; the second finds it among the accepted ones.
    await check(`${size}: a boosting order is taken on 练级帮`, page, async () => {
      await wid(page, `${PC}/Desktop/sw_boost`).click();
      await wid(page, `${PC}/Boost`).waitFor({ state: 'visible', timeout: 5000 });
      const accepted = () => page.locator(`[data-wid^="${PC}/Boost/List/Accepted/Order"]`).count();
      if (!(await accepted())) {
        const take = page.locator(`[data-wid^="${PC}/Boost/List/Offered/"] button.w-button:visible:enabled`, { hasText: '接单' }).first();
        await until(async () => (await take.count()) || null, 5000, 'an order this computer can take');
        await onScreen(page, `${PC}/Boost`);
        await shot(page, `games-${size}-board`);
        await take.click();
      }
      await until(async () => (await accepted()) || null, 5000, 'an accepted order');
      const row = await page.locator(`[data-wid^="${PC}/Boost/List/Accepted/Order"]`).first().innerText();
      expect(/48时|4\d时/.test(row) && row.includes('代练'), `accepted row: ${row}`);
      await onScreen(page, `${PC}/Boost`);
      await shot(page, `games-${size}-taken`);
      await wid(page, `${PC}/Boost/Header/Back`).click();
      await wid(page, `${PC}/Top/Close`).click();
      await wid(page, `${PC}/Desktop`).waitFor({ state: 'hidden', timeout: 5000 });
    });
    await context.close();
  }
});
