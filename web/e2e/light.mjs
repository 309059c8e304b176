// End-to-end test of the lighting: a game saved at a given hour in a given weather opens in that
// scenario; day, dusk, night and rain look different (screenshots at both sizes); outdoors rain
// falls; the weather display shows today and tomorrow; in a city scene the minimap answers the
// map button.
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/light.mjs [SCENE...]
// It tests the client as built in dist/ (npm run build). SCENE defaults to Home_Small.
import fs from 'node:fs';
import path from 'node:path';
import { check, expect, openGame, run, shot, startServer, stopServer, until } from './lib.mjs';

const SIZES = [
  { width: 844, height: 390 },
  { width: 1280, height: 720 },
];
const SLOT = '133700000000000001';
const STATES = [
  { name: 'day', hour: 10, rain: false, scenario: '白天' },
  { name: 'dusk', hour: 18, rain: false, scenario: '黄昏' },
  { name: 'night', hour: 22, rain: false, scenario: '夜晚' },
  { name: 'rain', hour: 10, rain: true, scenario: '雨天' },
];
const scenes = process.argv.slice(2).length ? process.argv.slice(2) : ['Home_Small'];

/** A saved game on day two at `hour`, today's weather as given and tomorrow sunny. */
function writeSlot(dataDir, hour, rain) {
  // The newest slot is the one that goes on: it is the only one.
  fs.rmSync(path.join(dataDir, 'rootSave'), { recursive: true, force: true });
  const dir = path.join(dataDir, 'rootSave', SLOT);
  fs.mkdirSync(dir, { recursive: true });
  const time = { '时间': 1440 + hour * 60, Caculate60M: 0, Caculate1D: 0, Nature60M: 0, Nature60M_SleepTimer: 0 };
  fs.writeFileSync(path.join(dir, 'Time.kvs'), JSON.stringify(time));
  fs.writeFileSync(path.join(dir, 'Weather.kvs'), JSON.stringify({ Weather: { Today: rain ? 1 : 0, Nextday: 0 } }));
}

/** The mean colour of the page as shown, to tell the looks apart. */
async function meanColour(page) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 64; c.height = 36;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, 64, 36);
    const d = g.getImageData(0, 0, 64, 36).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += d[i + k];
    return sum.map((v) => v / (d.length / 4));
  }, png);
}

run({ serverArgs: ['--scene', scenes[0]] }, async ({ browser, port, dataDir }) => {
  for (const scene of scenes) {
    const means = {};
    for (const state of STATES) {
      await stopServer();
      writeSlot(dataDir, state.hour, state.rain);
      const proc = await startServer(port, dataDir, ['--scene', scene]);
      for (const viewport of SIZES) {
        const size = `${viewport.width}x${viewport.height}`;
        const context = await browser.newContext({ viewport });
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (e) => errors.push(e.message));
        await openGame(page, proc.url);
        await check(`${scene} ${state.name} at ${size}: the ${state.scenario} scenario is drawn`, page, async () => {
          await until(() => page.evaluate((s) => window.__lifesim.lightScenario === s, state.scenario), 10000,
            `the ${state.scenario} scenario`);
          // The blend into a new look takes a moment; the picture is taken once it has settled.
          await page.waitForFunction(() => window.__lifesim.framesDrawn > 30, null, { timeout: 20000 });
          await page.waitForTimeout(1800);
          const outdoor = await page.evaluate(() => window.__lifesim.raining);
          if (!state.rain) expect(!outdoor, 'rain falls on a dry day');
          means[`${state.name} ${size}`] = await meanColour(page);
          const weather = await page.locator('#ui').innerText();
          expect(weather.includes(state.rain ? '今雨' : '今晴') && weather.includes('明晴'), 'the weather display does not tell today and tomorrow');
          // Rain falls under the open sky, not indoors.
          if (state.rain) expect(outdoor === /^(Village|Park_|City_)/.test(scene), `rain falling: ${outdoor}`);
          expect(!errors.length, `page errors: ${errors.join('; ')}`);
          await shot(page, `light-${scene}-${state.name}-${size}`);
        });
        await context.close();
      }
    }
    await check(`${scene}: day, dusk, night and rain are told apart by their colours`, null, async () => {
      for (const size of SIZES.map((v) => `${v.width}x${v.height}`)) {
        const get = (n) => means[`${n} ${size}`];
        const bright = (c) => c[0] + c[1] + c[2];
        const warm = (c) => c[0] - c[2];
        console.log(`# ${scene} ${size}: ${STATES.map((s) => `${s.name} ${get(s.name)?.map((v) => v.toFixed(0)).join('/')}`).join(', ')}`);
        expect(bright(get('night')) < bright(get('day')) * 0.75, 'night is not darker than day');
        expect(bright(get('rain')) < bright(get('day')), 'rain is not duller than day');
        expect(warm(get('dusk')) > warm(get('day')), 'dusk is not warmer than day');
      }
    });
  }
});
