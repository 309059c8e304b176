// Frames per second of a scene (the town when the game has it, else the home; or the one named)
// against a blank page, in the same browser and run, at the phone's and the desktop's size:
// standing still, and while the camera turns (every frame drawn anew).
// Headless Chromium draws in software, so the ratios show what the 3D view costs. The figures are
// printed; only a ratio no playable client would have fails the run, since a slow or busy
// machine slows the drawing far more than the blank page.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/fps.mjs [SCENE]
// It tests the client as built in dist/ (npm run build).
import fs from 'node:fs';
import path from 'node:path';
import { check, expect, openGame, run, webDir } from './lib.mjs';

const content = path.resolve(webDir, process.env.LIFESIM_CONTENT || '../data');
const SCENE = process.argv[2] || (fs.existsSync(path.join(content, 'scenes', 'Village1.json')) ? 'Village1' : 'Home_Small');

const SIZES = [
  { width: 844, height: 390 },
  { width: 1280, height: 720 },
];
const SECONDS = Number(process.env.FPS_SECONDS || 3);
// A still room draws nothing new, so it keeps up with a blank page on any machine; a turning
// view below this is a slide show whatever the machine.
const ABSURD_STILL = 0.5;
const ABSURD_TURNING = 0.02;

/** Animation frames the page runs per second over `seconds`, and how many of them it drew. */
const measure = (page, seconds) => page.evaluate((ms) => new Promise((resolve) => {
  const drawn = () => window.__lifesim?.framesRendered ?? 0;
  let frames = 0;
  let start = 0;
  let drawn0 = 0;
  const tick = (now) => {
    if (!start) {
      start = now;
      drawn0 = drawn();
    } else {
      frames++;
    }
    if (now - start >= ms) {
      const s = (now - start) / 1000;
      resolve({ fps: frames / s, drawn: (drawn() - drawn0) / s });
    } else {
      requestAnimationFrame(tick);
    }
  };
  requestAnimationFrame(tick);
}), seconds * 1000);

/** Turns the camera slowly (about 20° a second) until the returned stop is called. */
const startTurning = (page) => page.evaluate(() => {
  window.__fpsTurn = setInterval(() => {
    fetch('/input', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify([{ t: 'look', dx: 4, dy: 0 }]),
    });
  }, 50);
});
const stopTurning = (page) => page.evaluate(() => clearInterval(window.__fpsTurn));

run({ serverArgs: ['--scene', SCENE] }, async ({ browser, url }) => {
  const rows = [];
  for (const viewport of SIZES) {
    const size = `${viewport.width}x${viewport.height}`;
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));

    await page.setContent('<!doctype html><html><body style="margin:0;background:#dfe6e4"></body></html>');
    const blank = (await measure(page, SECONDS)).fps;
    await openGame(page, url);
    await page.waitForFunction(() => window.__lifesim.framesDrawn > 10, null, { timeout: 20000 });
    await startTurning(page);
    // A slow machine draws fewer pixels, a step a second: wait until the resolution has held
    // for three seconds (the first second of the view never changes it).
    let scale = await page.evaluate(() => window.__lifesim.renderScale);
    for (let still = 0, i = 0; (still < 3 || i < 3) && i < 20; i++) {
      await page.waitForTimeout(1000);
      const now = await page.evaluate(() => window.__lifesim.renderScale);
      still = now === scale ? still + 1 : 0;
      scale = now;
    }
    const turning = await measure(page, SECONDS);
    await stopTurning(page);
    await page.waitForTimeout(1000);
    const still = await measure(page, SECONDS);
    const row = { size, blank, still: still.fps / blank, turning: turning.fps / blank };
    rows.push(row);
    console.log(`fps ${size}: blank ${blank.toFixed(1)}; ${SCENE} still ${still.fps.toFixed(1)} (${still.drawn.toFixed(1)} drawn), ` +
      `turning ${turning.fps.toFixed(1)} (${turning.drawn.toFixed(1)} drawn, resolution ${scale.toFixed(2)}); ` +
      `ratio still ${row.still.toFixed(2)}, turning ${row.turning.toFixed(2)}`);
    await check(`${SCENE} at ${size} keeps a playable share of a blank page's rate`, page, async () => {
      expect(!errors.length, `page errors: ${errors.join('; ')}`);
      expect(blank > 0, 'the blank page counted no frames');
      expect(row.still >= ABSURD_STILL, `still: ratio ${row.still.toFixed(2)} is below ${ABSURD_STILL}`);
      expect(turning.drawn > 0, 'the turning view drew nothing');
      expect(row.turning >= ABSURD_TURNING, `turning: ratio ${row.turning.toFixed(2)} is below ${ABSURD_TURNING}`);
    });
    await context.close();
  }
  const worst = (k) => Math.min(...rows.map((r) => r[k])).toFixed(2);
  console.log(`fps ratio (${SCENE} / blank page), worst size: still ${worst('still')}, turning ${worst('turning')}`);
});
