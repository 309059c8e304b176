// End-to-end test of streaming: a saved game with some popularity and eloquence opens in the
// internet café; the avatar sits down at a mid-range seat (上机), opens 灯笼直播 on the screen
// and starts a stream; viewers come in, the player talks to them, puts on the low-effort show
// and answers a viewer's comment, then ends the stream and sees the totals. At both sizes.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/live.mjs
// It tests the client as built in dist/ (npm run build).
import { buttonWith, check, confirmBehaviour, expect, offScreen, openGame, overlaps, run, script, shot, streamComments, until, useObject } from './lib.mjs';

const comments = (page) => streamComments(page);
const sitDown = (page) => useObject(page, 'Seat01', '上机');

const START = 'LiveCanvas/LiveStart';
const LIVING = 'LiveCanvas/Living';
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const text = async (page, id) => (await wid(page, id).innerText()).trim();

// The character also wrote a song at the studio's desk, to sing on stream.
const prepare = (dataDir) => script(dataDir, ['game.new', 'frames 120', 'prop.add Popularity 1500', 'prop.add Talk 400', 'prop.add Money 800',
  'prop.add Music 300', 'prop.add Voice 500', 'prop.add Inspiration 200', 'wait 10:30', 'goto Door_Out', 'goto Door_Music',
  'near SongDesk', 'song.write 0', 'song.write 0', 'song.write 0', 'song.write 0', 'song.compose 1 2 3 4 "晚歌"', 'goto Exit', 'save']);
const SONGS = 'MusicCanvas/Songs';

run({ serverArgs: ['--scene', 'NetCafe'], prepare }, async ({ browser, url }) => {
  for (const [w, h] of [[1280, 720], [844, 390]]) {
    const size = `${w}x${h}`;
    const context = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await context.newPage();

    await check(`${size}: a café seat opens 灯笼直播 and its start page`, page, async () => {
      await openGame(page, url);
      await sitDown(page);
      const icon = await until(() => buttonWith(page, '灯笼直播', { inDialog: true }), 5000, 'the 灯笼直播 icon');
      await icon.click();
      await wid(page, START).waitFor({ state: 'visible', timeout: 5000 });
      const off = await offScreen(page, START);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      const over = await overlaps(page, START);
      expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
      await shot(page, `live-${size}-start`);
    });

    await check(`${size}: the stream fills with viewers and comments`, page, async () => {
      await wid(page, `${START}/Buttons/Start`).click();
      await wid(page, LIVING).waitFor({ state: 'visible', timeout: 5000 });
      await until(async () => Number(await text(page, `${LIVING}/Top/Viewers/Count`)) > 100, 15000, 'viewers');
      await until(async () => (await comments(page)).some((c) => c.reply), 30000, 'a viewer comment');
      const off = await offScreen(page, LIVING);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      const over = await overlaps(page, LIVING);
      expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
      await shot(page, `live-${size}-stream`);
    });

    await check(`${size}: talking, the low-effort show and a reply`, page, async () => {
      const before = (await comments(page)).length;
      await wid(page, `${LIVING}/Buttons/Talk`).click();
      await confirmBehaviour(page, '和观众聊天');
      await until(async () => (await comments(page)).some((c) => c.text.startsWith('系统提示：') && c.text.includes('直播效果：')), 5000, 'the talk comment');
      const minutes = await text(page, `${LIVING}/Top/Time`);
      expect(/^\d+分$/.test(minutes) && parseInt(minutes, 10) >= 30, `minutes ${minutes}`);
      await wid(page, `${LIVING}/Buttons/Low`).click();
      await confirmBehaviour(page, '低俗表演');
      await until(async () => (await comments(page)).some((c) => c.text.includes('挤眉弄眼')), 5000, 'the low-effort comment');
      const open = await until(async () => (await comments(page)).find((c) => c.reply && c.enabled), 30000, 'a comment to answer');
      await wid(page, `${open.id}/Reply`).click();
      await until(async () => (await comments(page)).find((c) => c.id === open.id && !c.enabled), 5000, 'the answered comment');
      expect((await comments(page)).length >= Math.min(before, 40), 'comments went missing');
      const money = await text(page, `${LIVING}/Top/Money`);
      expect(/^\d+元$/.test(money), `money ${money}`);
      await shot(page, `live-${size}-replied`);
    });

    await check(`${size}: 唱歌 opens the song list over the stream and the song is performed`, page, async () => {
      await wid(page, `${LIVING}/Buttons/Sing`).click();
      await wid(page, SONGS).waitFor({ state: 'visible', timeout: 5000 });
      const row = page.locator(`[data-wid^="${SONGS}/"][data-wid$="/Play"]:visible`).first();
      await until(async () => (await row.count()) > 0, 5000, 'a song to sing');
      expect((await wid(page, SONGS).innerText()).includes('晚歌'), 'the song list does not show 晚歌');
      const off = await offScreen(page, SONGS);
      expect(off.length === 0, `off screen: ${off.join(', ')}`);
      const over = await overlaps(page, SONGS);
      expect(over.length === 0, `overlapping: ${over.slice(0, 4).join('; ')}`);
      await shot(page, `live-${size}-songs`);
      const before = (await comments(page)).filter((c) => c.text.includes('直播效果：')).length;
      await row.click();
      await confirmBehaviour(page, '唱');
      await until(async () => (await comments(page)).filter((c) => c.text.includes('直播效果：')).length > before, 5000, 'the song\'s performance comment');
      await shot(page, `live-${size}-sung`);
      await page.locator(`[data-wid^="${SONGS}/"] button.w-button:visible`, { hasText: '关闭' }).first().click();
      await wid(page, SONGS).waitFor({ state: 'hidden', timeout: 5000 });
    });

    await check(`${size}: 下播 shows the totals`, page, async () => {
      const money = parseInt(await text(page, `${LIVING}/Top/Money`), 10);
      await wid(page, `${LIVING}/Buttons/Close`).click();
      await wid(page, START).waitFor({ state: 'visible', timeout: 5000 });
      const all = parseInt(await text(page, `${START}/Body/Rows/Totals/AllMoney/Val`), 10);
      const max = parseInt(await text(page, `${START}/Body/Rows/Totals/Max/Val`), 10);
      expect(all >= money && max >= money, `totals ${all} / ${max} after a stream of ${money}`);
      expect((await text(page, `${START}/Body/Rows/Totals/AllTime/Val`)).endsWith('分'), 'the minutes');
      await shot(page, `live-${size}-totals`);
      await wid(page, `${START}/Header/Close`).click();
      await wid(page, START).waitFor({ state: 'hidden', timeout: 5000 });
      // Leaving the seat: the computer goes off and the visit ends.
      await (await until(() => buttonWith(page, '关机', { inDialog: true }), 5000, 'the 关机 button')).click();
    });
    await context.close();
  }
});
