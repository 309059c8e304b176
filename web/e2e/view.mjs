// End-to-end test of what the 3D view shows around the avatar: walls that come between the
// camera and the avatar turn faint, a newly opened page starts from the scene's own angle
// whatever angle another page left, and object labels keep clear of each other, the HUD, the
// stick and the avatar.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/view.mjs
// It tests the client as built in dist/ (npm run build).
import { check, expect, openGame, run, shot, sleep, until } from './lib.mjs';

const SIZES = [
  { width: 844, height: 390 },
  { width: 1280, height: 720 },
];

/** The camera's heading on the floor, in degrees (0 looks along +Z). */
const heading = (cam) => (Math.atan2(cam.look[0] - cam.pos[0], cam.look[2] - cam.pos[2]) * 180) / Math.PI;
const turnBetween = (a, b) => Math.abs(((b - a + 540) % 360) - 180);

const look = (page, dx) => page.evaluate(
  (ev) => fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify([ev]) }).then((r) => r.status),
  { t: 'look', dx, dy: 0 },
);

/** Boxes of every shown label, and of what labels must keep clear of. */
const layout = (page) => page.evaluate(() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { x0: r.left, y0: r.top, x1: r.right, y1: r.bottom, text: el.textContent.trim() };
  };
  const labels = [...document.querySelectorAll('.label3d')].filter((el) => !el.hidden && el.offsetParent).map(box);
  const keepClear = [];
  const head = window.__lifesim.avatarHead();
  if (head) keepClear.push({ ...head, text: 'the avatar\'s head' });
  const stick = document.getElementById('stick');
  if (stick && getComputedStyle(stick).display !== 'none') keepClear.push({ ...box(stick), text: 'stick' });
  for (const el of document.querySelectorAll('#ui .w-button, #ui .w-panel.c-hud')) {
    if (el.offsetParent) keepClear.push({ ...box(el), text: el.textContent.trim().slice(0, 12) });
  }
  return { labels, keepClear };
});
const overlap = (a, b) => a.x0 < b.x1 - 1 && b.x0 < a.x1 - 1 && a.y0 < b.y1 - 1 && b.y0 < a.y1 - 1;

run({}, async ({ browser, url }) => {
  const first = await browser.newContext({ viewport: SIZES[1] });
  const a = await first.newPage();
  await openGame(a, url);
  const start = await a.evaluate(() => window.__lifesim.camera());

  await check('a quarter turn of the camera is kept by the game', a, async () => {
    // A quarter turn puts the camera outside the east wall, looking at the avatar through it.
    expect((await look(a, 360)) < 300, 'look refused');
    await until(async () => turnBetween(heading(await a.evaluate(() => window.__lifesim.camera())), heading(start)) > 80, 5000, 'the camera to turn');
  });
  await check('the wall between the turned camera and the avatar turns faint', a, async () => {
    await until(async () => (await a.evaluate(() => window.__lifesim.fadedMeshes)) > 0, 5000, 'the wall to fade');
    await shot(a, 'view-turned');
  });
  for (const viewport of SIZES) {
    const size = `${viewport.width}x${viewport.height}`;
    const context = await browser.newContext({ viewport, hasTouch: viewport.width < 1000 });
    const b = await context.newPage();
    await openGame(b, url);
    await check(`a page opened at ${size} starts from the scene's own angle`, b, async () => {
      const cam = await until(async () => {
        const c = await b.evaluate(() => window.__lifesim.camera());
        return turnBetween(heading(c), heading(start)) < 2 ? c : null;
      }, 5000, `the heading ${heading(start).toFixed(0)}°`);
      expect(cam, 'no camera');
    });
    await check(`labels at ${size} keep clear of each other, the HUD and the stick`, b, async () => {
      // The camera eases into place; labels settle with it.
      let last = '';
      const { labels, keepClear } = await until(async () => {
        const l = await layout(b);
        const key = JSON.stringify(l);
        const settled = key === last && l.labels.length >= 6;
        last = key;
        if (!settled) await sleep(300);
        return settled ? l : null;
      }, 15000, 'the labels of the room to settle');
      const clashes = [];
      for (let i = 0; i < labels.length; i++) {
        for (let j = i + 1; j < labels.length; j++) if (overlap(labels[i], labels[j])) clashes.push(`${labels[i].text}/${labels[j].text}`);
        for (const k of keepClear) if (overlap(labels[i], k)) clashes.push(`${labels[i].text} on ${k.text}`);
      }
      await shot(b, `view-labels-${size}`);
      expect(!clashes.length, `overlaps: ${clashes.join(', ')}`);
    });
    await context.close();
  }
  await first.close();
});
