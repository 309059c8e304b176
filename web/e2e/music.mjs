// End-to-end test of songwriting, singing and selling: at 回响琴行's 作曲桌 four fragments are
// written, the songwriting page puts them on its cards and composes a song; at 老榕树餐馆's stage
// the song is sung in the evening; at home 声屿音乐人 puts it on sale, and after a night the
// song has downloads and the balance is withdrawn. Every screen is shot at both sizes, with every
// control on screen and no overlapping labels at 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/music.mjs
// It tests the client as built in dist/ (npm run build).
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { check, expect, offScreen, openGame, overlaps, readyTip, run, shot, sleep, startServer, stopServer, until, walkAndTap, walkUntil, webDir, where } from './lib.mjs';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const ends = (page, suffix) => page.locator(`[data-wid$="${suffix}"]`);
const bin = path.resolve(webDir, process.env.LIFESIM_BIN || '../build/lifesim');
const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
const PC = 'BehaviourCanvas/Computer';
const BEH = 'BehaviourCanvas/Behavior';
const WRITE = 'MusicCanvas/WriteSong';
const SONGS = 'MusicCanvas/Songs';
const SONG = '晚风<小调>';

// The first script starts the game; the later ones go on with it where it was saved.
function playScript(dataDir, lines, { first = false } = {}) {
  const args = ['--data-dir', dataDir, '--content', content, '--seed', '2', ...(first ? [] : ['--continue']), '--script', '-'];
  const res = spawnSync(bin, args,
    { input: lines.join('\n') + '\n', encoding: 'utf8' });
  expect(res.status === 0, `the script failed: ${res.stdout}${res.stderr}`);
  return res.stdout;
}

async function fits(page, root) {
  const size = page.viewportSize();
  if (size.height > 400) return;
  const off = await offScreen(page, root);
  expect(off.length === 0, `off screen: ${off.join(', ')}`);
  const over = await overlaps(page, root);
  expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
}

// Shoots a screen at both sizes (checking it fits the small one) and comes back to the large one.
async function shootBoth(page, root, label) {
  for (const [w, h] of [[844, 390], [1280, 720]]) {
    await page.setViewportSize({ width: w, height: h });
    await sleep(350);
    await fits(page, root);
    await shot(page, `music-${label}-${w}x${h}`);
  }
}

async function confirmBehaviour(page, label) {
  await wid(page, BEH).waitFor({ state: 'visible', timeout: 5000 });
  const confirm = page.locator(`[data-wid^="${BEH}/"] button.w-button:visible`, { hasText: '确认' }).first();
  await until(async () => (await confirm.count()) && (await confirm.isEnabled()), 5000, 'the confirm button');
  if (label) await shootBoth(page, BEH, label);
  await confirm.click();
  await wid(page, BEH).waitFor({ state: 'hidden', timeout: 8000 });
}

// A continued game opens outside the door it was saved behind: the door's tip takes the avatar in.
async function enter(page, tipText, object) {
  if (!(await where(page, object))) {
    await (await until(() => readyTip(page, tipText), 20000, `the ${tipText} tip`)).click();
    // A home's door opens the house panel first.
    if (tipText === '进入城中村单间') {
      const inside = page.locator('[data-wid^="HouseCanvas/House/"][data-wid$="/Enter"]').first();
      await inside.waitFor({ state: 'visible', timeout: 5000 });
      await inside.click();
    }
  }
  await until(() => where(page, object), 20000, `${object} inside`);
  await sleep(500);
}

async function openComputer(page) {
  for (let i = 0; i < 4 && !(await readyTip(page, '使用电脑')); i++) {
    await walkUntil(page, async () => {
      const p = await page.evaluate(() => window.__lifesim.objectWorldPos('Computer'));
      return [p[0], p[2] + 0.9];
    }, async () => !!(await readyTip(page, '使用电脑')), 40000, 'the usable 使用电脑 tip');
    await sleep(400);
  }
  await (await until(() => readyTip(page, '使用电脑'), 5000, 'the 使用电脑 tip')).click();
  await wid(page, `${PC}/Desktop`).waitFor({ state: 'visible', timeout: 5000 });
}

run({}, async ({ browser, port, dataDir }) => {
  await stopServer();
  playScript(dataDir, ['game.new', 'frames 120', 'prop.add Music 300', 'prop.add Voice 500', 'prop.add Inspiration 200',
    'prop.add Money 500', 'wait 10:30', 'goto Door_Out', 'goto Door_Music', 'save'], { first: true });
  let proc = await startServer(port, dataDir, []);
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();

  await check('four fragments are written at the 作曲桌', page, async () => {
    await openGame(page, proc.url);
    await enter(page, '进入回响琴行', 'SongDesk');
    for (let i = 0; i < 4; i++) {
      await walkAndTap(page, 'SongDesk', '创作片段');
      await confirmBehaviour(page, i === 0 ? 'fragment-action' : null);
    }
    await walkAndTap(page, 'SongDesk', '我的片段');
    await wid(page, 'MusicCanvas/Fragments').waitFor({ state: 'visible', timeout: 5000 });
    const rows = await page.locator('[data-wid^="MusicCanvas/Fragments/"][data-wid$="/Delete"]').count();
    expect(rows === 4, `fragment rows: ${rows}`);
    await shootBoth(page, 'MusicCanvas/Fragments', 'fragments');
    await ends(page, 'Fragments/Header/Close').click();
  });

  await check('the songwriting page composes a song from four fragments', page, async () => {
    await walkAndTap(page, 'SongDesk', '写歌');
    await wid(page, WRITE).waitFor({ state: 'visible', timeout: 5000 });
    await shootBoth(page, WRITE, 'write-empty');
    const cards = () => page.locator(`[data-wid^="${WRITE}/"][data-wid$="/Remove"]`).count();
    for (let s = 0; s < 4 && (await cards()) < 4; s++) {
      for (let k = 0; k < 4 && (await cards()) < 4; k++) {
        await ends(page, `/Slot${s}/Choose`).click();
        const lines = page.locator(`[data-wid^="${WRITE}/"] button.w-button[data-wid*="/Chooser/List/F"]`);
        await sleep(200);
        const n = await lines.count();
        if (k === 0 && s === 0) await shootBoth(page, WRITE, 'write-chooser');
        const before = await cards();
        if (k >= n) { await ends(page, 'Chooser/Header/Close').click(); break; }
        await lines.nth(k).click();
        await until(async () => (await cards()) > before || null, 3000, 'a new card');
      }
    }
    expect((await cards()) === 4, `cards: ${await cards()}`);
    const input = ends(page, '/NameRow/Name').locator('input');
    await input.fill(SONG);
    await input.press('Enter');
    const compose = ends(page, '/Compose');
    await until(async () => (await compose.isEnabled()) || null, 5000, 'the compose button');
    const score = await ends(page, '/NameRow/Score').innerText();
    expect(/^评分：\d+$/.test(score) && score !== '评分：0', `score ${score}`);
    await shootBoth(page, WRITE, 'write-full');
    await compose.click();
    await until(async () => (await cards()) === 0 || null, 5000, 'the cards cleared');
    await ends(page, 'WriteSong/Header/Close').click();
    await walkAndTap(page, 'SongDesk', '歌曲库');
    await wid(page, SONGS).waitFor({ state: 'visible', timeout: 5000 });
    const title = await ends(page, 'Songs/Header/Title').innerText();
    expect(title === '歌曲列表（数量1）', `title ${title}`);
    const name = await page.locator(`[data-wid^="${SONGS}/"][data-wid$="/Name"]`).first().innerText();
    expect(name === SONG, `the typed name is shown as typed: ${name}`);
    await shootBoth(page, SONGS, 'songs');
    await ends(page, 'Songs/Header/Close').click();
  });
  await context.close();

  // Off to the restaurant for the evening.
  await stopServer();
  playScript(dataDir, ['frames 60', 'wait 19:20', 'goto Door_Restaurant', 'save']);
  proc = await startServer(port, dataDir, []);
  const evening = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page2 = await evening.newPage();
  await check('the song is sung on the restaurant stage', page2, async () => {
    await openGame(page2, proc.url);
    await enter(page2, '进入老榕树餐馆', 'Stage');
    await walkAndTap(page2, 'Stage', '驻唱');
    await wid(page2, SONGS).waitFor({ state: 'visible', timeout: 5000 });
    await shootBoth(page2, SONGS, 'stage-list');
    await page2.locator(`[data-wid^="${SONGS}/"][data-wid$="/Play"]`).first().click();
    await confirmBehaviour(page2, 'stage-action');
  });
  await evening.close();

  await stopServer();
  const sung = playScript(dataDir, ['frames 60', 'songs']);
  expect(/"restaurantPlayCount":1/.test(sung), `after singing: ${sung.slice(-400)}`);
  playScript(dataDir, ['frames 60', 'goto Door_HomeSmall', 'save']);
  proc = await startServer(port, dataDir, []);
  const home = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page3 = await home.newPage();
  await check('声屿音乐人 puts the song on sale', page3, async () => {
    await openGame(page3, proc.url);
    await enter(page3, '进入城中村单间', 'Computer');
    await openComputer(page3);
    await wid(page3, `${PC}/Desktop/sw_music`).click();
    await wid(page3, `${PC}/Producer`).waitFor({ state: 'visible', timeout: 5000 });
    const shelf = page3.locator(`[data-wid^="${PC}/Producer/List/"][data-wid$="/Shelf"]`).first();
    await shelf.waitFor({ state: 'visible', timeout: 5000 });
    await shootBoth(page3, `${PC}/Producer`, 'producer-off');
    // The freshness bar is a slim gauge like the boosting board's (its handle is hidden with it).
    const gauge = await page3.locator(`[data-wid^="${PC}/Producer/List/"][data-wid$="/Fresh"] input`).first()
      .evaluate((el) => getComputedStyle(el).height);
    expect(gauge === '10px', `the freshness bar is ${gauge} high, a slider rather than a gauge`);
    const price = page3.locator(`[data-wid^="${PC}/Producer/List/"][data-wid$="/PriceField"] input`).first();
    await price.fill('abc');
    await price.press('Enter');
    await shelf.click();
    await sleep(300);
    expect(await shelf.isVisible(), 'a bad price kept the song off sale');
    // A first song is worth little: a price of 1 is fair for it (see the note's figures).
    await price.fill('1');
    await price.press('Enter');
    await shelf.click();
    const status = page3.locator(`[data-wid^="${PC}/Producer/List/"][data-wid$="/Status"]`).first();
    await until(async () => (await status.innerText()) === '已上架' || null, 5000, '已上架');
    await shootBoth(page3, `${PC}/Producer`, 'producer-on');
  });
  await home.close();

  // A night passes: the day's tick sells the song.
  await stopServer();
  playScript(dataDir, ['frames 60', 'wait 07:00', 'wait 09:00', 'save']);
  proc = await startServer(port, dataDir, []);
  const morning = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page4 = await morning.newPage();
  await check('the next morning the song has downloads and the balance is withdrawn', page4, async () => {
    await openGame(page4, proc.url);
    await enter(page4, '进入城中村单间', 'Computer');
    await openComputer(page4);
    await wid(page4, `${PC}/Desktop/sw_music`).click();
    await wid(page4, `${PC}/Producer`).waitFor({ state: 'visible', timeout: 5000 });
    const dl = page4.locator(`[data-wid^="${PC}/Producer/List/"][data-wid$="/Download"]`).first();
    await dl.waitFor({ state: 'visible', timeout: 5000 });
    const downloads = Number((await dl.innerText()).replace('下载：', ''));
    const balance = Number((await wid(page4, `${PC}/Producer/Header/Balance`).innerText()).replace(/[^\d]/g, ''));
    console.log(`# after a night: ${downloads} downloads, balance ${balance}`);
    expect(downloads > 0, `downloads ${downloads}`);
    expect(balance === downloads, `balance ${balance} for ${downloads} downloads at 1`);
    await shootBoth(page4, `${PC}/Producer`, 'producer-sold');
    await wid(page4, `${PC}/Producer/Header/WithDraw`).click();
    await until(async () => (await wid(page4, `${PC}/Producer/Header/Balance`).innerText()) === '可提现：0元' || null, 5000, 'the balance paid');
    await shootBoth(page4, `${PC}/Producer`, 'producer-withdrawn');
  });
  await morning.close();
});
