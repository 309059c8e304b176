// End-to-end test of the homes: at the door of 梧桐苑一室一厅 the tip opens the house panel, the
// character rents the flat (the rent leaves 金钱) and goes in; the 房间 button shows the room card,
// its 刷墙 the paint panel, where a wall is painted 雾霾蓝; out through the door and in again, the
// colour is still there. The real-estate app 栖居找房 opens on the phone at 10:00 and stays shut at
// 19:00; a bin on the square is searched. The walking between places is the console's (`near`)
// between two runs of the server. Each screen is checked and photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/housing.mjs
// It tests the client as built in dist/ (npm run build).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  check, expect, lookAtBothSizes, messageOnTop, openGame, readyTip, run, script, sleep, startServer, stopServer, until, walkToTip, webDir, where,
} from './lib.mjs';

const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
const townScript = (dataDir, lines) => execFileSync(bin, ['--data-dir', dataDir, '--content', content, '--scene', 'Village1', '--script', '-'], {
  input: `${lines.join('\n')}\n`, encoding: 'utf8',
});

const HOUSE = 'HouseCanvas/House';
const ROOM = 'HouseCanvas/Room';
const PAINT = 'HouseCanvas/Paint';
const APP = 'HouseCanvas/Lianjia';
const PHONE = 'PhoneCanvas/Phone';
const TITLE = 'HudCanvas/SceneName';
const FLAT = '梧桐苑一室一厅';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const part = (page, root, leaf) => page.locator(`[data-wid^="${root}/"][data-wid$="/${leaf}"]`).first();
const answer = (out) => out.trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
const look = (page, root, label) => lookAtBothSizes(page, root, `housing-${label}`);

// Ten o'clock on a Monday, the avatar at the flat's door.
const prepare = (dataDir) => script(dataDir, ['game.new', 'frames 120', 'prop.add Money 100000', 'time.add 120', 'goto Door_Out', 'near Door_Apartment', 'save']);

async function arriveAt(page, title) {
  await until(async () => ((await wid(page, TITLE).count()) && (await wid(page, TITLE).innerText()).includes(title)), 30000, `arrival at ${title}`);
}

async function openPanelAtDoor(page) {
  const tip = await until(() => readyTip(page, `进入${FLAT}`), 20000, 'the flat\'s door tip');
  await tip.click();
  await wid(page, HOUSE).waitFor({ state: 'visible', timeout: 5000 });
}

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

  await check('the flat\'s door opens the house panel and the flat is rented', page, async () => {
    await openPanelAtDoor(page);
    expect((await part(page, HOUSE, 'Title').innerText()).includes(FLAT), 'no name on the panel');
    expect((await part(page, HOUSE, 'RentField').innerText()).includes('1500/月'), 'no rent on the panel');
    expect(!(await part(page, HOUSE, 'Enter').isVisible()), 'enter shown for a vacant flat');
    await look(page, HOUSE, 'vacant');
    await part(page, HOUSE, 'Rent').click();
    await messageOnTop(page, '已支付租金！30天后将再次自动扣取租金！');
    await part(page, HOUSE, 'Enter').waitFor({ state: 'visible', timeout: 5000 });
    expect((await part(page, HOUSE, 'StatusField').innerText()).includes('已租房'), 'status not 已租房');
    await look(page, HOUSE, 'rented');
    await part(page, HOUSE, 'Enter').click();
    await arriveAt(page, FLAT);
  });

  await check('the room card and the paint panel paint a wall', page, async () => {
    await wid(page, 'HudCanvas/LowerRight/Room').click();
    await wid(page, ROOM).waitFor({ state: 'visible', timeout: 5000 });
    expect((await wid(page, ROOM).innerText()).includes('到期'), 'no tenure on the room card');
    await look(page, ROOM, 'room');
    await part(page, ROOM, 'Paint').click();
    await wid(page, PAINT).waitFor({ state: 'visible', timeout: 5000 });
    await look(page, PAINT, 'paint');
    await part(page, PAINT, 'S3/Pick').click();
    const apply = part(page, PAINT, 'Apply');
    await until(async () => apply.isEnabled(), 5000, 'the paint button');
    await look(page, PAINT, 'preview');
    await apply.click();
    await until(async () => apply.isDisabled(), 5000, 'the paint button disabled after painting');
    await part(page, PAINT, 'Close').click();
    await wid(page, PAINT).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('out through the door and in again, the wall keeps its colour', page, async () => {
    await walkToTip(page, () => where(page, 'Exit'), '离开');
    await arriveAt(page, '栖梧镇');
    await openPanelAtDoor(page);
    await part(page, HOUSE, 'Enter').click();
    await arriveAt(page, FLAT);
    await look(page, null, 'painted');
    const [room] = (await restart(['frames 60', 'goto Door_Apartment', 'room'])).filter((a) => a.house);
    expect(room && room.colours[0] === 'haze_blue' && room.shown[0] === '#9fb4c4', `room: ${JSON.stringify(room)}`);
  });

  await check('the real-estate app opens at 10:00 and stays shut at 19:00', page, async () => {
    await wid(page, 'HudCanvas/LowerRight/Phone').click();
    await wid(page, PHONE).waitFor({ state: 'visible', timeout: 5000 });
    await page.locator(`[data-wid^="${PHONE}/"][data-wid$="/Apps/lianjia"]`).click();
    await wid(page, APP).waitFor({ state: 'visible', timeout: 5000 });
    await until(async () => (await wid(page, APP).innerText()).includes('松岭半山别墅'), 5000, 'the listed houses');
    await look(page, APP, 'app');
    await part(page, APP, 'Close').click();
    await wid(page, APP).waitFor({ state: 'hidden', timeout: 5000 });
    await restart(['time.add 540']);
    await wid(page, 'HudCanvas/LowerRight/Phone').click();
    await wid(page, PHONE).waitFor({ state: 'visible', timeout: 5000 });
    await page.locator(`[data-wid^="${PHONE}/"][data-wid$="/Apps/lianjia"]`).click();
    await sleep(800);
    expect(!(await wid(page, APP).isVisible()), 'the app opened after hours');
    await look(page, null, 'app-closed');
  });

  await check('a bin on the square is searched', page, async () => {
    await restart(['near Bin']);
    const tip = await until(() => readyTip(page, '翻垃圾桶'), 20000, 'the bin\'s tip');
    await tip.click();
    await until(async () => {
      const t = await page.locator('body').innerText();
      return t.includes('从垃圾桶里翻到了') || t.includes('什么也没找到');
    }, 15000, 'the finds');
    await look(page, null, 'bin');
  });
});
