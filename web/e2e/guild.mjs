// End-to-end test of a streamer's guild: at an internet-café seat the avatar streams for an hour
// (talk, the low-effort show, a reply), looks at the three guilds from the stream start page and
// is turned down by one; after popularity is raised with the console it signs with 星火传媒,
// streams again and sees the tips go to the guild's pending income instead of 金钱; then the
// week in the guild's detail, the withdrawal with its negotiation line in the dialogue window,
// the early quit, and a guild that wants the face locking the 露脸 toggle on. Each screen is
// checked and photographed at 1280×720 and 844×390.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/guild.mjs
// It tests the client as built in dist/ (npm run build).
import fs from 'node:fs';
import path from 'node:path';
import {
  buttonWith, check, confirmBehaviour, expect, lookAtBothSizes, messageOnTop, openGame, run, script, shot, sleep, startServer, stopServer, streamComments, until, useObject,
} from './lib.mjs';

const START = 'LiveCanvas/LiveStart';
const LIVING = 'LiveCanvas/Living';
const LIST = 'GuildCanvas/List';
const INFO = 'GuildCanvas/Info';
const DETAIL = 'GuildCanvas/Detail';
const WITHDRAW = 'GuildCanvas/Withdraw';
const QUIT = 'GuildCanvas/Quit';
const DIALOG = 'BehaviourCanvas/Dialog';

const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
// The widget under `root` whose id ends in `/leaf` (sheets put their parts a level or two down).
const part = (page, root, leaf) => page.locator(`[data-wid^="${root}/"][data-wid$="/${leaf}"]`).first();
const text = async (loc) => (await loc.innerText()).trim();
const num = (s) => Number(String(s).replace(/[^\d.-]/g, ''));
const answer = (out) => out.trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));

/** What a player could not read: texts of `root` carrying no real number or a left-over placeholder. */

/**
 * Checks a screen at both sizes — every control on screen without scrolling, no overlapping
 * labels, only real numbers — and photographs it; ends at the phone size the run plays at.
 */
const look = (page, root, label) => lookAtBothSizes(page, root, `guild-${label}`);

async function openStartPage(page) {
  await sitDown(page);
  await (await until(() => buttonWith(page, '灯笼直播', { inDialog: true }), 5000, 'the 灯笼直播 icon')).click();
  await wid(page, START).waitFor({ state: 'visible', timeout: 5000 });
}

async function leaveSeat(page) {
  await wid(page, `${START}/Header/Close`).click();
  await wid(page, START).waitFor({ state: 'hidden', timeout: 5000 });
  await (await until(() => buttonWith(page, '关机', { inDialog: true }), 5000, 'the 关机 button')).click();
}

/** Opens a behaviour from the stream's buttons, moves its bar to `step` and confirms it. */
async function perform(page, button, name, step = 0) {
  await wid(page, `${LIVING}/Buttons/${button}`).click();
  await confirmBehaviour(page, name, { step });
}

const comments = (page) => streamComments(page, LIVING);
const sitDown = (page) => useObject(page, 'Seat01', '上机');

const streamMoney = async (page) => num(await text(wid(page, `${LIVING}/Top/Money`)));

async function startStream(page) {
  await wid(page, `${START}/Buttons/Start`).click();
  await wid(page, LIVING).waitFor({ state: 'visible', timeout: 5000 });
  await until(async () => num(await text(wid(page, `${LIVING}/Top/Viewers/Count`))) > 0, 15000, 'viewers');
}

async function stopStream(page) {
  await wid(page, `${LIVING}/Buttons/Close`).click();
  await wid(page, START).waitFor({ state: 'visible', timeout: 5000 });
}

/** The face toggle of the stream page: {on, locked}. */
const faceToggle = (page) => page.evaluate((id) => {
  const el = document.querySelector(`[data-wid="${id}"]`);
  const input = el?.querySelector('input') ?? el;
  const on = el?.classList.contains('on') || el?.getAttribute('aria-pressed') === 'true' || !!input?.checked;
  const locked = !!(input?.disabled || el?.classList.contains('disabled') || el?.getAttribute('aria-disabled') === 'true');
  return { on, locked, html: el?.outerHTML.slice(0, 200) };
}, `${LIVING}/Top/Face`);

const prepare = (dataDir) => script(dataDir, ['game.new', 'prop.add Popularity 90', 'prop.add Talk 400', 'prop.add Money 800', 'save']);

run({ serverArgs: ['--scene', 'NetCafe'], prepare }, async ({ browser, url: firstUrl, port, dataDir }) => {
  let context = await browser.newContext({ viewport: { width: 844, height: 390 } });
  let page = await context.newPage();
  let url = firstUrl;
  const restart = async (lines) => {
    await context.close();
    await stopServer();
    // The run's one slot, loaded as the server left it.
    const slot = fs.readdirSync(path.join(dataDir, 'rootSave')).filter((k) => /^\d+$/.test(k)).sort().pop();
    const out = answer(script(dataDir, [`game.load ${slot}`, ...lines, 'save']));
    const proc = await startServer(port, dataDir, ['--scene', 'NetCafe']);
    url = proc.url;
    context = await browser.newContext({ viewport: { width: 844, height: 390 } });
    page = await context.newPage();
    await openGame(page, url);
    return out;
  };

  // ---- a. an hour's stream ----
  await check('the stream start page at a café seat', page, async () => {
    await openGame(page, url);
    await openStartPage(page);
    expect((await text(part(page, START, 'Tip'))).includes('暂未加入公会'), 'no guild yet');
    await look(page, START, '01-start');
  });

  await check('an hour on stream: talk, the low-effort show and a reply', page, async () => {
    await startStream(page);
    await until(async () => (await comments(page)).some((c) => c.reply && c.enabled), 40000, 'a viewer comment');
    await look(page, LIVING, '02-stream');
    await perform(page, 'Talk', '和观众聊天');
    await until(async () => (await comments(page)).some((c) => c.text.includes('直播效果：')), 5000, 'the talk comment');
    await perform(page, 'Low', '低俗表演');
    await until(async () => (await comments(page)).some((c) => c.text.includes('挤眉弄眼')), 5000, 'the low-effort comment');
    const open = (await comments(page)).find((c) => c.reply && c.enabled);
    await wid(page, `${open.id}/Reply`).click();
    await until(async () => (await comments(page)).find((c) => c.id === open.id && !c.enabled), 5000, 'the answered comment');
    const minutes = num(await text(wid(page, `${LIVING}/Top/Time`)));
    expect(minutes >= 60, `${minutes} minutes on stream`);
    await look(page, LIVING, '03-stream-replied');
    await stopStream(page);
  });

  // ---- b. the guilds, before and after the console raises popularity ----
  await check('the guild list and each guild\'s information from the start page', page, async () => {
    await part(page, START, 'Join').click();
    await wid(page, LIST).waitFor({ state: 'visible', timeout: 5000 });
    await until(async () => (await page.locator(`[data-wid^="${LIST}/"] button.w-button:visible`, { hasText: '传媒' }).count()) || null, 5000, 'the entries');
    const names = await page.evaluate((root) => [...document.querySelectorAll(`[data-wid^="${root}/"] button.w-button`)]
      .filter((b) => /\/G\d+$/.test(b.closest('[data-wid]').dataset.wid) && b.offsetParent).map((b) => b.innerText.trim()), LIST);
    expect(names.join() === '星火传媒,锦鲤文化,九霄互娱', `entries ${names.join()}`);
    await look(page, LIST, '04-list');
    const need = { 星火传媒: 100, 锦鲤文化: 2000, 九霄互娱: 30000 };
    for (const [i, name] of names.entries()) {
      await page.locator(`[data-wid^="${LIST}/"][data-wid$="/G${i}"]`).first().click();
      await wid(page, INFO).waitFor({ state: 'visible', timeout: 5000 });
      await until(async () => (await text(part(page, `${INFO}/Body`, 'Name/Value'))) === name, 3000, `${name}'s information`);
      const needPop = num(await text(part(page, INFO, 'NeedPop/Value')));
      expect(needPop === need[name], `${name} needs ${needPop}`);
      await look(page, INFO, `05-info-${i}`);
      if (name === '锦鲤文化') {
        // Too little popularity: the property warning, drawn over the panels.
        await part(page, INFO, 'Join').click();
        const top = await messageOnTop(page, '人气');
        expect(top === 'top', `the refusal is ${top}`);
        await shot(page, 'guild-05-info-refused-844x390');
      }
      await part(page, INFO, 'Close').click();
      await wid(page, INFO).waitFor({ state: 'hidden', timeout: 5000 });
    }
    await part(page, LIST, 'Close').click();
    await wid(page, LIST).waitFor({ state: 'hidden', timeout: 5000 });
    await leaveSeat(page);
  });

  let before = null;
  await check('with popularity raised by the console, 星火传媒 signs the streamer', page, async () => {
    const out = await restart(['prop.add Popularity 15000', 'prop.add Talk 9600', 'prop.add Action 100', 'prop Money', 'guilds']);
    before = out;
    await openStartPage(page);
    await part(page, START, 'Join').click();
    await wid(page, LIST).waitFor({ state: 'visible', timeout: 5000 });
    await page.locator(`[data-wid^="${LIST}/"][data-wid$="/G0"]`).first().click();
    await wid(page, INFO).waitFor({ state: 'visible', timeout: 5000 });
    await part(page, INFO, 'Join').click();
    await until(async () => (await text(part(page, START, 'Joined/Name'))).includes('星火传媒'), 5000, 'the signed guild on the start page');
    if (await wid(page, LIST).isVisible()) {
      await part(page, LIST, 'Close').click();
    }
    await look(page, START, '06-start-signed');
  });

  // ---- c. a signed stream: tips to the guild, not to 金钱 ----
  const hudNow = async () => num(await page.locator('[data-wid="HudCanvas/Hud/Money"]').first().textContent());
  // The HUD counts its number up or down to a new value: read it once it holds still.
  const hudMoney = async () => {
    let last = await hudNow();
    for (;;) {
      await sleep(200);
      const v = await hudNow();
      if (v === last) return v;
      last = v;
    }
  };
  const totalTips = async () => num(await text(wid(page, `${START}/Body/Rows/Totals/AllMoney/Val`)));
  // Talks of 90 minutes until this stream has earned `want`; the stream's tips as the totals count them.
  const talkUntil = async (want, most) => {
    for (let i = 0; i < most && (await streamMoney(page)) < want; i++) {
      const n = (await comments(page)).length;
      await perform(page, 'Talk', '和观众聊天', 2);
      await until(async () => (await comments(page)).length > n, 5000, 'the talk comment');
    }
    return streamMoney(page);
  };
  let firstTips = 0;
  await check('a signed stream: 露脸 stays free for 星火传媒, tips wait in the guild and 金钱 stays', page, async () => {
    const money0 = await hudMoney();
    const tips0 = await totalTips();
    await startStream(page);
    const face = await faceToggle(page);
    expect(!face.locked, `星火传媒 does not want the face, yet the toggle is locked: ${face.html}`);
    // Viewers arrive over a few seconds; a performance before that earns little.
    await until(async () => num(await text(wid(page, `${LIVING}/Top/Viewers/Count`))) > 5000, 15000, 'the viewers of 15000 popularity');
    expect(await talkUntil(Infinity, 2) > 0, 'no tip after two talks');
    await look(page, LIVING, '07-stream-signed');
    await stopStream(page);
    firstTips = (await totalTips()) - tips0;
    const money1 = await hudMoney();
    expect(money1 <= money0, `金钱 ${money0} → ${money1} with ${firstTips} in tips`);
    console.log(`# first signed stream: ${firstTips}元 in tips, 金钱 ${money0} → ${money1}`);
  });

  // ---- d. the guild's detail, the withdrawal and leaving ----
  await check('the guild detail shows the week and the pending income', page, async () => {
    await part(page, START, 'Joined/Detail').click();
    await wid(page, DETAIL).waitFor({ state: 'visible', timeout: 5000 });
    await until(async () => num(await text(part(page, DETAIL, 'Money/Value'))) === firstTips, 3000, `待提现收入 ${firstTips}`);
    expect(/^第\d天$/.test(await text(part(page, DETAIL, 'Day/Value'))), 'the day of the week');
    expect(/^\d+\/6时$/.test(await text(part(page, DETAIL, 'WeekHours/Value'))), 'the week\'s hours');
    expect(/^\d+\/3次$/.test(await text(part(page, DETAIL, 'Low/Value'))), 'the low-effort count');
    await look(page, DETAIL, '08-detail');
    if (firstTips < 1000) {
      await wid(page, `${DETAIL}/Buttons/Withdraw`).click();
      const top = await messageOnTop(page, '需要收入大于1000');
      expect(top === 'top', `the refusal is ${top}`);
      expect(!(await wid(page, WITHDRAW).isVisible()), 'the withdrawal opened below the limit');
      await shot(page, 'guild-08-detail-refused-844x390');
    }
    await wid(page, `${DETAIL}/Header/Close`).click();
  });

  let pending = 0;
  let secondTips = 0;
  await check('the withdrawal: the share slider, 谈判提现 and the agent\'s line in the dialogue', page, async () => {
    if (firstTips < 1000) {
      await startStream(page);
      await until(async () => num(await text(wid(page, `${LIVING}/Top/Viewers/Count`))) > 5000, 15000, 'viewers');
      const tips0 = await totalTips();
      await talkUntil(1100 - firstTips, 9);
      await stopStream(page);
      secondTips = (await totalTips()) - tips0;
      console.log(`# second signed stream: ${secondTips}元`);
    }
    const money0 = await hudMoney();
    await part(page, START, 'Joined/Detail').click();
    await wid(page, DETAIL).waitFor({ state: 'visible', timeout: 5000 });
    pending = firstTips + secondTips;
    expect(pending >= 1000, `${pending} pending after streams of ${firstTips} and ${secondTips}`);
    await until(async () => num(await text(part(page, DETAIL, 'Money/Value'))) === pending, 3000, `待提现收入 ${pending}`);
    await wid(page, `${DETAIL}/Buttons/Withdraw`).click();
    await wid(page, WITHDRAW).waitFor({ state: 'visible', timeout: 5000 });
    expect(num(await text(part(page, WITHDRAW, 'Pending/Value'))) === pending, 'the pending income on the withdrawal');
    const slider = page.locator(`[data-wid^="${WITHDRAW}/"] input[type=range]`).first();
    await slider.fill('1');
    await until(async () => (await text(part(page, WITHDRAW, 'Share/Value'))) === '0.6', 3000, 'the share of option 1');
    const chance = await text(part(page, WITHDRAW, 'Chance/Value'));
    expect(/^\d+(\.\d)?%$/.test(chance), `chance ${chance}`);
    const expected = num(await text(part(page, WITHDRAW, 'Expected/Value')));
    expect(Math.abs(expected - pending * 0.6) <= 1, `expected ${expected} of ${pending} at 0.6`);
    await look(page, WITHDRAW, '09-withdraw');
    await wid(page, `${WITHDRAW}/Buttons/Negotiate`).click();
    const say = page.locator('[data-wid$="/Dialog/Say"]').first();
    await say.waitFor({ state: 'visible', timeout: 5000 });
    const line = await text(say);
    const m = /结算(\d+)元，分成(0\.\d)/.exec(line);
    expect(m, `the agent says "${line}"`);
    const [amount, share] = [Number(m[1]), m[2]];
    expect(share === '0.6' || share === '0.5', `share ${share}`);
    expect(Math.abs(amount - pending * Number(share)) <= 1, `${amount} for ${share} of ${pending}`);
    const dialog = await say.evaluate((el) => el.closest('[data-wid]').dataset.wid.replace(/\/Say$/, ''));
    await look(page, dialog, '10-negotiation');
    await page.locator('[data-wid$="/Dialog/Next"]').first().click();
    await say.waitFor({ state: 'hidden', timeout: 5000 });
    await until(async () => (await hudNow()) === money0 + amount, 4000, `金钱 ${money0} + ${amount}`);
    console.log(`# withdrew ${amount}元 of ${pending}元 at ${share} (chance ${chance})`);
  });

  let lastHud = null;
  await check('leaving early: the quit screen, 提前解约 and its penalty', page, async () => {
    if (!(await wid(page, DETAIL).isVisible())) {
      await part(page, START, 'Joined/Detail').click();
      await wid(page, DETAIL).waitFor({ state: 'visible', timeout: 5000 });
    }
    await wid(page, `${DETAIL}/Buttons/Quit`).click();
    await wid(page, QUIT).waitFor({ state: 'visible', timeout: 5000 });
    expect(await wid(page, `${QUIT}/Buttons/QuitFree`).isDisabled(), '退出 is open before the stay is over');
    expect(await wid(page, `${QUIT}/Buttons/ForceQuit`).isEnabled(), '提前解约 is locked');
    // The whole income earned with the guild is paid back, withdrawn or not.
    const force = await text(part(page, QUIT, 'ForceText'));
    expect(force.includes(`${pending}元`), `the penalty text: ${force}`);
    await look(page, QUIT, '11-quit');
    const money0 = await hudMoney();
    await wid(page, `${QUIT}/Buttons/ForceQuit`).click();
    const top = await messageOnTop(page, '已退出公会：星火传媒');
    expect(top === 'top', `the quit message is ${top}`);
    await until(async () => (await text(part(page, START, 'NoGuild/Tip'))).includes('暂未加入公会'), 3000, 'the start page without a guild');
    lastHud = money0 - pending;
    await until(async () => (await hudNow()) === lastHud, 4000, `金钱 ${money0} − ${pending}`);
  });

  await check('a guild that wants the face locks 露脸 on', page, async () => {
    await part(page, START, 'Join').click();
    await wid(page, LIST).waitFor({ state: 'visible', timeout: 5000 });
    await page.locator(`[data-wid^="${LIST}/"][data-wid$="/G1"]`).first().click();
    await wid(page, INFO).waitFor({ state: 'visible', timeout: 5000 });
    await wid(page, `${INFO}/Buttons/Join`).click();
    await until(async () => (await text(part(page, START, 'Joined/Name'))).includes('锦鲤文化'), 5000, '锦鲤文化 signed');
    if (await wid(page, LIST).isVisible()) await wid(page, `${LIST}/Header/Close`).click();
    await startStream(page);
    const face = await faceToggle(page);
    expect(face.on && face.locked, `露脸 ${JSON.stringify(face)}`);
    await look(page, LIVING, '12-stream-face');
    await stopStream(page);
    await leaveSeat(page);
    lastHud = await hudMoney();
  });

  await check('the console agrees: 星火传媒 paid back and left, 锦鲤文化 signed, 金钱 as the screen showed', page, async () => {
    await context.close();
    await stopServer();
    const slot = fs.readdirSync(path.join(dataDir, 'rootSave')).filter((k) => /^\d+$/.test(k)).sort().pop();
    const out = answer(script(dataDir, [`game.load ${slot}`, 'guilds', 'prop Money']));
    const list = out.find((o) => o.guilds);
    const g = list.guilds.find((x) => x.id === 'guild_xinghuo');
    expect(!g.joined && g.allMoney === 0 && g.money === 0 && g.feeling === -10 && list.joined === 'guild_jinli', `guilds ${JSON.stringify(list)}`);
    const money = out.find((o) => o.prop === 'Money').final;
    expect(money === lastHud, `金钱 ${money} in the save, ${lastHud} on screen`);
  });
});
