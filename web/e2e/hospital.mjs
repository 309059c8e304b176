// End-to-end test of illness and the hospital: a character worn out to 499 fatigue (set up
// through the script console before the server starts) does push-ups at home, passes out and
// wakes in the hospital's emergency bed with the wake-up dialogue; tapping a department's door
// opens its panel with the doctor on or off duty; the emergency doctor's treatment is taken
// through the behaviour panel; the status screen shows the illness bars. Both viewports.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/hospital.mjs
// It tests the client as built in dist/ (npm run build).
import { check, expect, offScreen, openGame, overlaps, run, script, shot, sleep, until, walkRoute, walkToTip } from './lib.mjs';

const SECTION = 'HospitalCanvas/Section';
const BEHAVIOUR = 'BehaviourCanvas/Behavior';
const SAY = 'BehaviourCanvas/Dialog/Say';
const NEXT = 'BehaviourCanvas/Dialog/Next';
const STATUS = 'HudCanvas/Status';
const wid = (page, id) => page.locator(`[data-wid="${id}"]`);
const textOf = async (page, id) => (await wid(page, id).textContent())?.trim() ?? '';

/** Walks toward `at` until the tip with `text` can be tapped, then taps it (again if the avatar
 * drifted out of the area meanwhile). */
const tapTip = (page, at, text) => walkToTip(page, async () => at, text, 30000);

const inHospital = (page) => page.evaluate(() => !!window.__lifesim.objectWorldPos('Dept_emergency'));

/** Walks to a department's door until its tip can be tapped, and taps it. */
async function openDepartment(page, route, name) {
  await walkRoute(page, route.slice(0, -1), async () => false, 30000, `toward ${name}`, 1.2).catch(() => {});
  await tapTip(page, route[route.length - 1], name);
  await wid(page, SECTION).waitFor({ state: 'visible', timeout: 5000 });
  await until(async () => (await textOf(page, `${SECTION}/Header/Name`)) === name, 3000, `the ${name} panel`);
  await sleep(400);  // the opening motion
}

const closeSection = async (page) => {
  await wid(page, `${SECTION}/Header/Close`).click();
  await wid(page, SECTION).waitFor({ state: 'hidden', timeout: 3000 });
};

run({
  // Worn out at home: one more push-up session passes the character out.
  prepare: (dataDir) => script(dataDir, ['game.new', 'prop.add Tire 499', 'prop.add Money 1500', 'save']),
}, async ({ browser, url }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();

  await check('push-ups past 500 fatigue pass the character out into the hospital bed', page, async () => {
    await openGame(page, url);
    const hint = page.locator('[data-wid="BehaviourCanvas/Tips/FirstRunHint"] button:visible');
    if (await hint.count()) await hint.first().click().catch(() => {});
    await tapTip(page, [0, -0.55], '俯卧撑');
    await wid(page, BEHAVIOUR).waitFor({ state: 'visible', timeout: 3000 });
    const confirm = page.locator(`[data-wid^="${BEHAVIOUR}/"] button.w-button:visible`, { hasText: '确认' }).first();
    await until(async () => confirm.isEnabled(), 3000, 'a usable 确认');
    await confirm.click();
    await until(() => inHospital(page), 30000, 'the hospital');
    const say = await until(async () => {
      const t = (await wid(page, SAY).isVisible()) ? await textOf(page, SAY) : '';
      return t || null;
    }, 10000, 'the wake-up dialogue');
    expect(say.includes('急诊室'), `the dialogue opens with "${say}"`);
    const me = await page.evaluate(() => window.__lifesim.avatarPos());
    expect(Math.hypot(me[0] - 7.2, me[2] + 4.2) < 1.5, `the character lies at ${me[0].toFixed(1)}, ${me[2].toFixed(1)}, not at the emergency bed`);
    await shot(page, 'hospital-wake-1280x720');
    await page.setViewportSize({ width: 844, height: 390 });
    await sleep(500);
    const r = await wid(page, NEXT).boundingBox();
    expect(r && r.y + r.height <= 390, 'the dialogue\'s 继续 is off screen at 844×390');
    await shot(page, 'hospital-wake-844x390');
    await page.setViewportSize({ width: 1280, height: 720 });
    for (let i = 0; i < 6 && (await wid(page, NEXT).isVisible()); i++) {
      await wid(page, NEXT).click();
      await sleep(300);
    }
    expect(!(await wid(page, SAY).isVisible()), 'the wake-up dialogue does not end');
  });

  await check('the emergency desk opens its department with the doctor on duty', page, async () => {
    await openDepartment(page, [[6.4, -1.0]], '急诊');
    const rows = page.locator(`[data-wid^="${SECTION}/Body/Rows/Doctors/Doc"][data-wid$="/Cure"]`);
    expect((await rows.count()) === 1, `${await rows.count()} doctor rows`);
    expect(await rows.first().isEnabled(), 'the emergency doctor is off duty');
    const info = await textOf(page, `${SECTION}/Body/Rows/Doctors/Doc0/Texts/Info`);
    expect(info.startsWith('值班医生出诊时间：'), `info "${info}"`);
    expect((await offScreen(page, SECTION)).length === 0, `off screen: ${(await offScreen(page, SECTION)).join(', ')}`);
    await shot(page, 'hospital-emergency-1280x720');
  });

  await check('the treatment is taken on the behaviour panel and closes the department', page, async () => {
    await wid(page, `${SECTION}/Body/Rows/Doctors/Doc0/Cure`).click();
    await wid(page, BEHAVIOUR).waitFor({ state: 'visible', timeout: 3000 });
    const confirm = page.locator(`[data-wid^="${BEHAVIOUR}/"] button.w-button:visible`, { hasText: '确认' }).first();
    await until(async () => confirm.isEnabled(), 3000, 'a usable 确认');
    const name = (await wid(page, BEHAVIOUR).innerText()).includes('急诊·值班医生');
    expect(name, 'the panel does not show the emergency treatment');
    await confirm.click();
    await wid(page, BEHAVIOUR).waitFor({ state: 'hidden', timeout: 5000 });
    await wid(page, SECTION).waitFor({ state: 'hidden', timeout: 5000 });
  });

  await check('a doctor outside consulting hours has a greyed button and lists the week', page, async () => {
    // After the night in the emergency bed and the treatment it is evening: 孔医生 sees
    // patients in the mornings only.
    await openDepartment(page, [[3.6, -0.4], [-0.4, -6.9]], '神经内科');
    const cure = wid(page, `${SECTION}/Body/Rows/Doctors/Doc0/Cure`);
    expect(!(await cure.isEnabled()), 'the neurologist is on duty in the evening');
    const info = await textOf(page, `${SECTION}/Body/Rows/Doctors/Doc0/Texts/Info`);
    expect(info.includes('星期一8:00~12:00'), `info "${info}"`);
    await shot(page, 'hospital-offduty-1280x720');
    for (const [w, h] of [[844, 390], [1280, 720]]) {
      await page.setViewportSize({ width: w, height: h });
      await sleep(500);
      const off = await offScreen(page, SECTION);
      expect(off.length === 0, `${w}x${h}: off screen: ${off.join(', ')}`);
      const over = await overlaps(page, SECTION);
      expect(over.length === 0, `${w}x${h}: overlapping: ${over.slice(0, 3).join('; ')}`);
      await shot(page, `hospital-offduty-${w}x${h}`);
    }
    await closeSection(page);
  });

  await check('the status screen shows the illness bars with real numbers', page, async () => {
    for (const [w, h] of [[844, 390], [1280, 720]]) {
      await page.setViewportSize({ width: w, height: h });
      await wid(page, 'HudCanvas/Hud/StatusBtn').click();
      await wid(page, STATUS).waitFor({ state: 'visible', timeout: 3000 });
      const bar = wid(page, `${STATUS}/Body/IllBars/immunity`);
      await bar.scrollIntoViewIfNeeded();
      const value = await textOf(page, `${STATUS}/Body/IllBars/immunity/Value`);
      expect(/^\d+\/100$/.test(value), `免疫力低 shows "${value}"`);
      // 30 at the start, +20 for passing out, and the fatigue buff's hours in between.
      expect(Number(value.split('/')[0]) >= 50, `免疫力低 is only ${value} after passing out`);
      const bars = await page.locator(`[data-wid^="${STATUS}/Body/IllBars/"][data-wid$="/Value"]`).count();
      expect(bars === 10, `${bars} illness bars`);
      const close = wid(page, `${STATUS}/Header/Close`);
      const r = await close.boundingBox();
      expect(r && r.y >= 0 && r.y + r.height <= h, `${w}x${h}: the close button is off screen`);
      await shot(page, `hospital-status-${w}x${h}`);
      await close.click();
      await wid(page, STATUS).waitFor({ state: 'hidden', timeout: 3000 });
    }
  });

  await context.close();
});
