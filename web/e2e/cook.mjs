// End-to-end test of cooking: eggs and tomatoes given through the script console, then at home
// the gas ring's tip opens the cooking panel with every control on screen; 西红柿炒蛋 is cooked
// through its row's button and the behaviour panel's confirm, the dish goes into the bag, and it
// is eaten from there. At both sizes.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/cook.mjs
// It tests the client as built in dist/ (npm run build).
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { check, expect, offScreen, openGame, overlaps, run, shot, startServer, stopServer, until, webDir } from './lib.mjs';
import { COOK, cookDish, dishRow, eatFromBag, openGasRing } from './kitchen.mjs';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');

run({}, async ({ browser, port, dataDir }) => {
  // A saved game whose bag holds eggs and tomatoes for two dishes, written by the script console;
  // the server then goes on with it.
  await stopServer();
  const script = 'game.new\nitem.add ing_egg 4\nitem.add ing_tomato 4\nsave\n';
  const res = spawnSync(bin, ['--data-dir', dataDir, '--content', content, '--script', '-'], { input: script, encoding: 'utf8' });
  expect(res.status === 0, `the script failed: ${res.stdout}${res.stderr}`);
  const proc = await startServer(port, dataDir, []);

  for (const [w, h] of [[1280, 720], [844, 390]]) {
    const size = `${w}x${h}`;
    const context = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await context.newPage();

    await check(`${size}: the gas ring opens the cooking panel with every control on screen`, page, async () => {
      await openGame(page, proc.url);
      await openGasRing(page);
      const row = await until(() => dishRow(page, '西红柿炒蛋'), 5000, 'the 西红柿炒蛋 row');
      const want = size === '1280x720' ? ['鸡蛋 4/2', '西红柿 4/2'] : ['鸡蛋 2/2', '西红柿 2/2'];
      expect(JSON.stringify(row.lines) === JSON.stringify(want), `lines ${JSON.stringify(row.lines)}`);
      expect(row.ready, 'the 制作 button is disabled');
      const rice = await dishRow(page, '白米饭');
      expect(rice && !rice.ready && rice.lines[0] === '大米 0/2', `白米饭 ${JSON.stringify(rice)}`);
      const off = await offScreen(page, COOK);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      const over = await overlaps(page, COOK);
      expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
      await shot(page, `cook-${size}-panel`);
    });

    await check(`${size}: 西红柿炒蛋 is cooked through the behaviour panel's confirm`, page, async () => {
      const text = await cookDish(page, '西红柿炒蛋', () => shot(page, `cook-${size}-behaviour`));
      expect(text.includes('做西红柿炒蛋') && text.includes('时长：30分'), `behaviour panel: ${text.slice(0, 120)}`);
      const after = await until(async () => {
        const r = await dishRow(page, '西红柿炒蛋');
        return r && r.lines[0].endsWith(size === '1280x720' ? '2/2' : '0/2') ? r : null;
      }, 5000, 'the row to count again');
      expect(after.ready === (size === '1280x720'), `ready after cooking: ${after.ready}`);
      await shot(page, `cook-${size}-cooked`);
      await wid(page, `${COOK}/Header/Close`).click();
      await wid(page, COOK).waitFor({ state: 'hidden', timeout: 5000 });
    });

    await check(`${size}: the dish is eaten from the bag`, page, async () => {
      await eatFromBag(page, '西红柿炒蛋', () => shot(page, `cook-${size}-eaten`));
    });
    await context.close();
  }
});
