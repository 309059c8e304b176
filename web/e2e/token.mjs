// End-to-end test of the widened bind: with --host 0.0.0.0 the game asks for the session token,
// the page still loads and plays over the loopback address, and the game's clock runs only while
// a page is open and visible (a fresh server waits at the saved time for its first page).
//
//   LIFESIM_BIN=../build/lifesim LIFESIM_CONTENT=../data node e2e/token.mjs
import { check, expect, openGame, run, shot, sleep, until } from './lib.mjs';

const clockText = (page) => page.locator('[data-wid="HudCanvas/Hud/Clock"]').textContent();
const minutes = (hhmm) => {
  const m = /(\d+):(\d+)/.exec(hhmm ?? '');
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
};

/** Hides or shows the page the way a switched-away tab does. */
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Served beyond loopback (with the session token), a new game at home: the page plays over the
// loopback address, and the game's clock runs only while a page is open and visible.
run({ serverArgs: ['--host', '0.0.0.0'] }, async ({ browser, url, port }) => {
  let context = null;
  try {
    const base = `http://127.0.0.1:${port}`;
    const token = new URL(url).searchParams.get('token');

    await check('token mode: the game needs the token, the page files do not', null, async () => {
      expect(/[?&]token=[0-9a-f]{32}/.test(url), `no token in the printed address ${url}`);
      const page = await fetch(`${base}/`);
      expect(page.status === 200, `the page without a token answered ${page.status}`);
      const json = { 'Content-Type': 'application/json' };
      const good = await fetch(`${base}/input?token=${token}`, { method: 'POST', headers: json, body: '[]' });
      expect(good.status === 204, `input with the token answered ${good.status}`);
      const cases = [
        [`${base}/events`, {}, 403],
        [`${base}/input`, { method: 'POST', headers: json, body: '[]' }, 403],
        [`${base}/input?token=${token}`, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: '[]' }, 415],
        [`${base}/input?token=${token}`, { method: 'POST', headers: { ...json, Origin: 'http://127.0.0.1:1' }, body: '[]' }, 403],
      ];
      for (const [u, init, want] of cases) {
        const r = await fetch(u, init);
        expect(r.status === want, `${init.method ?? 'GET'} ${u.replace(token, 'TOKEN')} answered ${r.status}, not ${want}`);
      }
    });

    // The server's own clock, followed on a stream that names no page (so it never watches).
    const ctl = new AbortController();
    let clock = NaN;
    const stream = await fetch(`${base}/events?token=${token}`, { signal: ctl.signal });
    expect(stream.status === 200, `the state stream with the token answered ${stream.status}`);
    (async () => {
      const reader = stream.body.getReader();
      const decoder = new TextDecoder();
      let text = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        text += decoder.decode(value, { stream: true });
        let end;
        while ((end = text.indexOf('\n\n')) >= 0) {
          const msg = text.slice(0, end);
          text = text.slice(end + 2);
          if (!msg.startsWith('data: ')) continue;
          const w = JSON.parse(msg.slice(6)).ui?.find((u) => u.id === 'HudCanvas/Hud/Clock');
          if (w?.text) clock = minutes(w.text);
        }
      }
    })().catch(() => {});
    const serverClock = async () => {
      await until(() => !Number.isNaN(clock), 5000, 'the first snapshot');
      return clock;
    };
    // Waits until two reads a second and a half apart agree: the clock has stopped.
    const untilStopped = (what) => {
      let last = NaN;
      return until(async () => {
        const now = await serverClock();
        const same = now === last;
        last = now;
        if (!same) await sleep(1500);
        return same ? now : null;
      }, 10000, what);
    };
    const stillAfterAWhile = async (at, what) => {
      await sleep(3000);  // time that must not count
      const later = await serverClock();
      expect(later === at, `the clock ran ${later - at} minute(s) ${what}`);
    };

    await check('a fresh server waits at the saved time for its first page', null, async () => {
      await sleep(3000);  // nobody has opened the game yet
      const at = await serverClock();
      expect(at === 8 * 60, `before any page the clock already shows minute ${at}, not the new game's 08:00`);
    });

    context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    let page = await context.newPage();

    await check('token mode: the page loads and plays over the loopback address', page, async () => {
      expect(new URL(url).hostname === '127.0.0.1', `the printed address is not loopback: ${url}`);
      await openGame(page, url);
      const status = page.locator('[data-wid="HudCanvas/Hud/StatusBtn"]');
      await status.click();
      await page.locator('[data-wid="HudCanvas/Status"]').waitFor({ state: 'visible', timeout: 5000 });
      await shot(page, 'token-01-status');
      await page.locator('[data-wid="HudCanvas/Status/Header/Close"]').click();
      await page.locator('[data-wid="HudCanvas/Status"]').waitFor({ state: 'hidden', timeout: 5000 });
    });

    await check('the clock runs while a page is shown, and stops while it is hidden or closed', page, async () => {
      const start = await serverClock();
      await until(async () => (await serverClock()) > start, 8000, 'the clock to run on a visible page');
      await setHidden(page, true);
      await stillAfterAWhile(await untilStopped('the clock to stop behind a hidden page'), 'behind a hidden page');
      await setHidden(page, false);
      const shown = await serverClock();
      await until(async () => (await serverClock()) > shown, 8000, 'the clock to run again once shown');
      await page.close();
      await stillAfterAWhile(await untilStopped('the clock to stop with every page closed'), 'with every page closed');
      // A page opened again finds the clock where it stopped, and starts it.
      page = await context.newPage();
      await openGame(page, url);
      const reopened = await serverClock();
      await until(async () => (await serverClock()) > reopened, 8000, 'the clock to run for a new page');
    });
    ctl.abort();
  } finally {
    if (context) await context.close().catch(() => {});
  }
});
