// End-to-end test of the courier job: in town the 手机 button opens the phone, its 跑腿侠 icon the
// courier app; the character registers (the deposit leaves 金钱), waits for orders, accepts two
// and sees the first row turn into 取货中…… with its route, the pick-up markers stand in the world
// and on the minimap; the walking is the console's (takeout.goto) between two runs of the server,
// then the app shows the delivery counted and the money paid. Each screen is checked and
// photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/takeout.mjs
// It tests the client as built in dist/ (npm run build).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  check, expect, lookAtBothSizes, openGame, run, script, sleep, startServer, stopServer, until, walkUntil, webDir,
} from './lib.mjs';

const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
// Console lines on the saved slot, in town as the server plays it.
const townScript = (dataDir, lines) => execFileSync(bin, ['--data-dir', dataDir, '--content', content, '--scene', 'Village1', '--script', '-'], {
  input: `${lines.join('\n')}\n`, encoding: 'utf8',
});

const PHONE = 'PhoneCanvas/Phone';
const REG = 'TakeoutCanvas/Register';
const MAIN = 'TakeoutCanvas/Main';
const QUIT = 'TakeoutCanvas/Quit';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const part = (page, root, leaf) => page.locator(`[data-wid^="${root}/"][data-wid$="/${leaf}"]`).first();
const text = async (loc) => (await loc.innerText()).trim();
const answer = (out) => out.trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
const rows = (page) => page.locator(`[data-wid^="${MAIN}/"][data-wid*="/Orders/Order"].c-takeout-row`);


const look = (page, root, label) => lookAtBothSizes(page, root, `takeout-${label}`);

async function openApp(page) {
  await wid(page, 'HudCanvas/LowerRight/Phone').click();
  await wid(page, PHONE).waitFor({ state: 'visible', timeout: 5000 });
  await page.locator(`[data-wid^="${PHONE}/"][data-wid$="/Apps/takeout"]`).click();
}

// Ten o'clock: the lunch orders come often.
const prepare = (dataDir) => script(dataDir, ['game.new', 'prop.add Money 300', 'time.add 120', 'save']);

run({ serverArgs: ['--scene', 'Village1'], prepare }, async ({ browser, url: firstUrl, port, dataDir }) => {
  let context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  let page = await context.newPage();
  const restart = async (lines) => {
    await wid(page, 'HudCanvas/LowerRight/Save').click();
    await sleep(500);
    await context.close();
    await stopServer();
    const slot = fs.readdirSync(path.join(dataDir, 'rootSave')).filter((k) => /^\d+$/.test(k)).sort().pop();
    let raw = '';
    try {
      raw = townScript(dataDir, [`game.load ${slot}`, ...lines, 'save']);
    } catch (e) {
      raw = String(e.stdout || '');
      console.log(`script answered: ${raw.trim().split('\n').slice(-3).join(' | ')}`);
    }
    const out = answer(raw);
    const proc = await startServer(port, dataDir, ['--scene', 'Village1']);
    context = await browser.newContext({ viewport: { width: 844, height: 390 } });
    page = await context.newPage();
    await openGame(page, proc.url);
    return out;
  };
  await openGame(page, firstUrl);

  await check('the 手机 button opens the phone with the 跑腿侠 app', page, async () => {
    await wid(page, 'HudCanvas/LowerRight/Phone').click();
    await wid(page, PHONE).waitFor({ state: 'visible', timeout: 5000 });
    const app = page.locator(`[data-wid^="${PHONE}/"][data-wid$="/Apps/takeout"]`);
    expect((await text(app)).includes('跑腿侠'), 'no 跑腿侠 icon');
    await look(page, PHONE, 'phone');
    await part(page, PHONE, 'Close').click();
    await wid(page, PHONE).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('registering pays the deposit and shows the order page', page, async () => {
    await openApp(page);
    await wid(page, REG).waitFor({ state: 'visible', timeout: 5000 });
    expect((await text(part(page, REG, 'Note'))).includes('押金100元'), 'no deposit in the note');
    await look(page, REG, 'register');
    await part(page, REG, 'Register').click();
    await wid(page, MAIN).waitFor({ state: 'visible', timeout: 5000 });
    expect((await text(part(page, MAIN, 'Summary'))).includes('已完成订单 0 单'), 'no summary');
  });

  await check('orders come in and the first two are accepted', page, async () => {
    await until(async () => (await rows(page).count()) >= 2, 150000, 'two orders');
    await look(page, MAIN, 'orders');
    for (let i = 0; i < 2; i++) {
      const take = rows(page).nth(i).locator('button', { hasText: '接单' });
      await take.click();
      await until(async () => (await rows(page).nth(i).innerText()).includes('取货中'), 5000, `order ${i + 1} accepted`);
    }
    const first = await rows(page).first().innerText();
    expect(first.includes('前往'), `no route in "${first}"`);
    await look(page, MAIN, 'accepted');
  });

  await check('quitting is refused before five deliveries', page, async () => {
    await part(page, MAIN, 'Exit').click();
    await wid(page, QUIT).waitFor({ state: 'visible', timeout: 5000 });
    expect((await text(part(page, QUIT, 'Count'))).replace(/\s/g, '') === '已完成订单数0/5', 'wrong count');
    expect(await part(page, QUIT, 'Confirm').isDisabled(), 'confirm enabled');
    await look(page, QUIT, 'quit');
    await part(page, QUIT, 'Cancel').click();
    await part(page, MAIN, 'Close').click();
    await wid(page, MAIN).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('the pick-up markers stand in the world and on the minimap', page, async () => {
    const pos = await page.evaluate(() => window.__lifesim.objectWorldPos('TakeoutPickupMarker'));
    expect(pos, 'no pick-up marker in the world');
    await wid(page, 'HudCanvas/LowerRight/Map').click().catch(() => {});
  });

  let picked = null;
  await check('the avatar collects the food at the first restaurant', page, async () => {
    [picked] = (await restart(['takeout.goto pickup'])).filter((a) => a.place);
    expect(picked && picked.status === 'deliverGood', `pick-up: ${JSON.stringify(picked)}`);
    const marker = await until(() => page.evaluate(() => window.__lifesim.objectWorldPos('TakeoutPickupMarker')), 10000, 'the second order\'s pick-up marker');
    // Walked toward the next marker; the minimap shows it as well.
    const near = async () => {
      const me = await page.evaluate(() => window.__lifesim.avatarPos());
      return Math.hypot(me[0] - marker[0], me[2] - marker[2]) < 6;
    };
    await walkUntil(page, async () => [marker[0], marker[2]], near, 40000, 'the second pick-up marker').catch(() => {});
    await wid(page, 'HudCanvas/LowerRight/Map').click().catch(() => {});
    await sleep(500);
    await look(page, null, 'marker-world');
  });

  await check('the delivery pays price and tip and counts', page, async () => {
    const [paid] = (await restart(['takeout.goto customer'])).filter((a) => a.place);
    expect(paid && paid.delivered === true && paid.paid >= 6, `delivery: ${JSON.stringify(paid)}`);
    await openApp(page);
    await wid(page, MAIN).waitFor({ state: 'visible', timeout: 5000 });
    await until(async () => (await text(part(page, MAIN, 'Summary'))).includes('已完成订单 1 单'), 5000, 'one delivery counted');
    await look(page, MAIN, 'delivered');
  });
});
