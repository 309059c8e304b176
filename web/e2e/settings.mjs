// End-to-end test of the settings and the sound: the main interface's settings button opens the
// panel with every control on screen at both sizes, the music and quality sliders reach the
// game, effects, music and footsteps really sound (counted in the page's audio), and 返回主页
// saves, leaves the game for the start page, whose save list's 读取 goes back into it.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/settings.mjs
// It tests the client as built in dist/ (npm run build).
import { check, expect, openGame, run, shot, sleep, until } from './lib.mjs';

const PANEL = 'SettingCanvas/Setting';
const OPEN = 'HudCanvas/LowerRight/Setting';
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const audio = (page) => page.evaluate(() => window.__lifesim.audio);
const post = (page, ev) => page.evaluate(
  (e) => fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify([e]) }).then((r) => r.status),
  ev,
);

/** Every control of the open panel, with whether it lies wholly on screen and unscrolled. */
const controls = (page) => page.evaluate((root) => {
  const out = [];
  const vw = window.innerWidth;
  const vh = window.innerHeight;
  for (const el of document.querySelectorAll(`[data-wid^="${root}/"] input, [data-wid^="${root}/"] button`)) {
    if (!el.offsetParent) continue;
    const r = el.getBoundingClientRect();
    let scrolled = false;
    for (let p = el.parentElement; p; p = p.parentElement) if (p.scrollTop > 0 || p.scrollHeight > p.clientHeight + 2 && getComputedStyle(p).overflowY !== 'visible') scrolled = true;
    out.push({ id: el.closest('[data-wid]').dataset.wid, on: r.left >= 0 && r.top >= 0 && r.right <= vw && r.bottom <= vh && r.width > 0, scrolled });
  }
  return out;
}, PANEL);

run({}, async ({ browser, url }) => {
  for (const [w, h] of [[1280, 720], [844, 390]]) {
    const size = `${w}x${h}`;
    const context = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));

    await check(`${size}: no sound before the first tap, then the home tune plays`, page, async () => {
      await openGame(page, url);
      const before = await audio(page);
      expect(before.state === 'locked' && before.notes === 0, `sound before a gesture: ${JSON.stringify(before)}`);
      // A key is a gesture too, and taps nothing in the room.
      await page.keyboard.press('Shift');
      const a = await until(async () => {
        const s = await audio(page);
        return s.state === 'running' && s.music === 'home' && s.notes > 4 ? s : null;
      }, 8000, 'the home tune to play notes');
      expect(a, 'no music');
    });

    await check(`${size}: the settings button opens the panel with every control on screen`, page, async () => {
      const effects = (await audio(page)).effects;
      await wid(page, OPEN).click();
      await wid(page, PANEL).waitFor({ state: 'visible', timeout: 5000 });
      // The panel's own opening sound.
      await until(async () => (await audio(page)).effects > effects, 3000, 'an effect to sound');
      await sleep(400); // the panel's motion
      const list = await controls(page);
      expect(list.length >= 9, `only ${list.length} controls shown`);
      const off = list.filter((c) => !c.on || c.scrolled).map((c) => c.id);
      await shot(page, `settings-panel-${size}`);
      expect(!off.length, `off screen or scrolled: ${off.join(', ')}`);
    });

    await check(`${size}: music volume and quality reach the game`, page, async () => {
      const music = wid(page, `${PANEL}/Body/Controls/Sound/Music/Slider`).locator('input');
      await music.fill('0.2');
      const quality = wid(page, `${PANEL}/Body/Rows/Picture/Quality/Slider`).locator('input');
      await quality.fill('0');
      const s = await until(async () => {
        const v = await page.evaluate(() => window.__lifesim.settings);
        return Math.abs(v.music - 0.2) < 0.01 && v.quality === 0 ? v : null;
      }, 5000, 'music 0.2 and quality 0 from the server');
      expect(s, 'no settings');
      const name = (await wid(page, `${PANEL}/Body/Rows/Picture/Quality/Name`).textContent()).trim();
      expect(name === '低', `quality reads "${name}"`);
      await quality.fill('2');
      await until(async () => (await page.evaluate(() => window.__lifesim.settings)).quality === 2, 5000, 'quality 2');
      await wid(page, `${PANEL}/Header/Close`).click();
      await wid(page, PANEL).waitFor({ state: 'hidden', timeout: 5000 });
    });

    await check(`${size}: footsteps sound while the avatar walks`, page, async () => {
      const steps = (await audio(page)).footsteps;
      // Forward in the first window, back again in the second.
      await post(page, { t: 'joystick', x: 0, y: w === 1280 ? 1 : -1 });
      try {
        await until(async () => (await audio(page)).footsteps >= steps + 2, 5000, 'two footsteps');
      } finally {
        await post(page, { t: 'joystick', x: 0, y: 0 });
      }
    });
    expect(!errors.length, errors.join('; '));
    if (w === 844) {
      await check(`${size}: 返回主页 leaves for the start page; 读取 goes back in`, page, async () => {
        await wid(page, OPEN).click();
        await wid(page, PANEL).waitFor({ state: 'visible', timeout: 5000 });
        await wid(page, `${PANEL}/Body/Controls/Game/BackToStart`).click();
        const cont = page.locator('[data-wid^="StartCanvas/Saves/List/"][data-wid$="/Buttons/Load"]').first();
        await cont.waitFor({ state: 'visible', timeout: 8000 });
        await wid(page, 'StartCanvas/Menu/NewGame').waitFor({ state: 'visible', timeout: 2000 });
        expect(!(await wid(page, OPEN).isVisible()), 'the in-game settings button is still shown');
        await until(async () => (await audio(page)).music === 'start', 5000, 'the start tune');
        await shot(page, `start-page-${size}`);
        // Loading needs the agreement ticked.
        await wid(page, 'StartCanvas/Agreement/Tick').click();
        await cont.click();
        await wid(page, 'HudCanvas/Hud/Clock').waitFor({ state: 'visible', timeout: 8000 });
        await until(async () => (await audio(page)).music === 'home', 5000, 'the home tune again');
      });
    }
    await context.close();
  }
});
