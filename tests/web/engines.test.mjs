// The page in the other engines: Firefox ESR (puppeteer-core over WebDriver
// BiDi) and WebKitGTK's MiniBrowser (WebKitWebDriver), both on the X display
// DISPLAY names. In each it loads without an error, fills the window and
// draws; keys and the drag reach the program and do what they do on the
// desktop; in Firefox every frame state matches the desktop program's frame.
// And in every engine, Chromium's too, a browser without WebGL gets words.
//   ONDREL_ENGINES  the engines to try (default: firefox,webkit)
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { closePages, Engines, launchEngine, openPage, problemsOf, waitForProgram } from './browser.mjs';
import { compareWithDesktop, differingShare, DifferingShareLimit, readFrameStates, readPpm, TopLine } from './pictures.mjs';
import { Event, frameOfState, openTestPage, settleEvents, takeEvents } from './page.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');
const DesktopFrames = process.env.ONDREL_DESKTOP_FRAMES;
const States = readFrameStates(join(Root, 'tests/fixedgl/frame_states.h'));
const Chosen = (process.env.ONDREL_ENGINES || 'firefox,webkit').split(',').filter(Boolean);
const Size = { width: 640, height: 480 };
const SheetArea = { x0: 160, y0: 120, x1: 480, y1: 400 }; // where the sheet waves at 640 x 480
const TopLineArea = { x0: 0, y0: 0, x1: Size.width, y1: TopLine };
const NoKeys = { keys: '', specialKey: 0, trails: false };

let server, url;
before(async () => {
  ({ server, url } = await serve(Site));
});
after(() => server?.close());

for (const engine of Chosen.filter((name) => name !== 'chromium')) {
  describe(engine, () => {
    let browser;
    before(async () => {
      browser = await launchEngine(engine);
    });
    afterEach(() => closePages(browser));
    after(async () => {
      await browser?.close();
    });

    async function frameWith(keys, act = null) {
      const page = await openTestPage(browser, url, Size);
      const frame = await frameOfState(page, { ...NoKeys, keys }, act);
      assert.deepEqual(await problemsOf(page), []);
      await page.close();
      return frame;
    }

    test('the page loads without an error, fills the window and draws', async () => {
      const page = await openPage(browser, url, { width: 800, height: 600 });
      await waitForProgram(page);
      await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 10, { timeout: 30000 });
      const look = await page.evaluate(() => ({
        canvas: [canvas.width, canvas.height],
        scrolls: document.documentElement.scrollWidth > innerWidth ||
                 document.documentElement.scrollHeight > innerHeight,
        stopped: !document.getElementById('stopped').hidden,
      }));
      assert.deepEqual(look, { canvas: [800, 600], scrolls: false, stopped: false });
      assert.deepEqual(await problemsOf(page), []);
      await page.close();
    });

    test('keys reach the program as on X: characters, Shift\'s characters, special keys', async () => {
      const page = await openTestPage(browser, url, Size);
      await settleEvents(page);
      for (const [key, expected] of [['c', [Event.keyboard, 99]], ['?', [Event.keyboard, 63]],
                                     ['ArrowLeft', [Event.special, 100]], ['Escape', [Event.keyboard, 27]]]) {
        await page.keyboard.press(key);
        const got = (await takeEvents(page)).map(([kind, code]) => [kind, code]);
        // Shift reaches the program too where the driver presses it for '?'.
        assert.deepEqual(got.filter(([kind, code]) => !(kind === Event.special && code === 0x70)), [expected], key);
      }
      await page.close();
    });

    test('u, an arrow and the drag do what they do on the desktop', async () => {
      const plain = await frameWith('');
      const starless = await frameWith('u');
      const below = { x0: 0, y0: TopLine, x1: Size.width, y1: Size.height };
      if (DesktopFrames) {
        const rest = differingShare(starless, readPpm(join(DesktopFrames, 'defaults-starless.ppm')), null, below);
        assert.ok(rest <= DifferingShareLimit, `u: ${(rest * 100).toFixed(3)} % differ from the starless desktop frame`);
      } else {
        assert.ok(differingShare(starless, plain, null, below) > 0, 'u: the stars are still there');
      }
      assert.ok(differingShare(starless, plain, null, TopLineArea) > DifferingShareLimit, 'u: no message');
      const faster = await frameWith('', (page) => page.keyboard.press('ArrowRight'));
      assert.ok(differingShare(faster, plain, null, TopLineArea) > DifferingShareLimit, 'Right: no message');
      const dragged = await frameWith('', async (page) => {
        await page.mouse.move(320, 240);
        await page.mouse.down();
        await page.mouse.move(440, 300);
      });
      assert.ok(differingShare(dragged, plain, null, SheetArea) > 0.05, 'the drag did not turn the world');
    });

    if (engine === 'firefox' && DesktopFrames) {
      describe('frames at fixed states match the desktop program\'s', () => {
        for (const state of States.filter((s) => s.withPictures)) {
          test(state.name, async () => {
            const page = await openTestPage(browser, url, Size);
            const frame = await frameOfState(page, state);
            const result = compareWithDesktop(state.name, frame, readPpm(join(DesktopFrames, `${state.name}.ppm`)),
                                              readPpm(join(DesktopFrames, `${state.name}-starless.ppm`)),
                                              state.sheetAsPoints);
            if (result)
              console.log(`${engine} ${state.name}: ${(result.share * 100).toFixed(3)} % of the pixels differ, ` +
                          `${(result.mismatch * 100).toFixed(1)} % of the stars' light elsewhere`);
            assert.deepEqual(await problemsOf(page), []);
            await page.close();
          });
        }
      });
    }
  });
}

describe('without WebGL the page says so in words', () => {
  for (const engine of Engines.filter((name) => name === 'chromium' || Chosen.includes(name))) {
    test(engine, async () => {
      const browser = await launchEngine(engine, { webgl: false });
      try {
        const page = await openPage(browser, url, Size);
        await page.waitForFunction(() => !document.getElementById('stopped').hidden, { timeout: 30000 });
        const text = await page.evaluate(() => document.getElementById('stopped-text').textContent);
        assert.match(text, /this browser gives the page no WebGL/);
        assert.deepEqual(await problemsOf(page), []);
        await page.close();
      } finally {
        await browser.close();
      }
    });
  }
});
