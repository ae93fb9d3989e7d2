// The page in headless Chromium: it loads cleanly (paused at the start where
// the system asks for reduced motion), draws the desktop
// program's frames, and keys, the mouse, full screen and Escape do what they
// do on the desktop. Run by scripts/web --test (node --test), which builds
// the site and the desktop frames first:
//   ONDREL_SITE            the built site (default: build-web/site)
//   ONDREL_DESKTOP_FRAMES  the desktop frames, written by frame_render_fixed
//   ONDREL_SCREENSHOTS     when set, the page's picture for docs/web.md goes to docs/web.png
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { closePages, keepProblems, launchBrowser, openPage, waitForProgram } from './browser.mjs';
import {
  compareWithDesktop, differingShare, DifferingShareLimit, readFrameStates, readPpm, TopLine,
} from './pictures.mjs';
import { drawAt, Event, frameOfState, framesDrawn, openTestPage, sleep, takeEvents } from './page.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');
const DesktopFrames = process.env.ONDREL_DESKTOP_FRAMES;
const States = readFrameStates(join(Root, 'tests/fixedgl/frame_states.h'));
assert.ok(States.length >= 5, 'the frame states table was not read');
const Size = { width: 640, height: 480 }; // the renderer's
const SizeLimit = 200 * 1024;

let browser, server, url;

before(async () => {
  ({ server, url } = await serve(Site));
  browser = await launchBrowser();
});

afterEach(() => closePages(browser));
after(async () => {
  await browser?.close();
  server?.close();
});

function desktopFrame(name) {
  assert.ok(DesktopFrames, 'ONDREL_DESKTOP_FRAMES names no folder of desktop frames');
  return readPpm(join(DesktopFrames, `${name}.ppm`));
}

describe('loading', () => {
  test('the page loads without a console or page error, fills the window and draws', async () => {
    const page = await openPage(browser, url, { width: 1024, height: 768 });
    await waitForProgram(page);
    await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 10, { timeout: 30000 });
    const look = await page.evaluate(() => ({
      title: document.title,
      canvas: [canvas.width, canvas.height],
      window: [innerWidth, innerHeight],
      scrolls: document.documentElement.scrollWidth > innerWidth ||
               document.documentElement.scrollHeight > innerHeight,
      icon: document.querySelector('link[rel=icon]').href.startsWith('data:'),
      stopped: !document.getElementById('stopped').hidden,
    }));
    assert.deepEqual(look, {
      title: 'Quorvane', canvas: [1024, 768], window: [1024, 768], scrolls: false, icon: true,
      stopped: false,
    });
    assert.deepEqual(page.problems, []);
    if (process.env.ONDREL_SCREENSHOTS) {
      await sleep(3500); // past the start-up hint
      await page.screenshot({ path: join(Root, 'docs/web.png') });
    }
    await page.close();
  });

  test('a system asking for reduced motion: paused at the start, with a line saying how to start it', async () => {
    for (const reduce of [true, false]) {
      const page = await browser.newPage();
      keepProblems(page);
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reduce ? 'reduce' : 'no-preference' }]);
      await page.setViewport({ deviceScaleFactor: 1, ...Size });
      await page.goto(`${url}?test`, { waitUntil: 'load' });
      await waitForProgram(page);
      const line = () => page.evaluate(() => {
        const element = document.getElementById('paused-line');
        const box = element.getBoundingClientRect();
        return element.hidden || box.height === 0 ? null : { text: element.textContent, top: box.top };
      });
      const keys = async () => (await takeEvents(page)).filter(([kind]) => kind !== Event.reshape);
      if (!reduce) {
        assert.equal(await line(), null, 'a paused line without reduced motion');
        assert.deepEqual(await keys(), [], 'keys without reduced motion');
      } else {
        const shown = await line();
        assert.ok(shown, 'no line on a paused start');
        assert.match(shown.text, /paused.*reduced motion.*\bP\b.*\bPlay\b/);
        assert.ok(shown.top > Size.height / 2, 'the line covers the sheet');
        assert.deepEqual(await keys(), [[Event.keyboard, 'p'.charCodeAt(0), 0, 0, 0]], 'not paused at the start');
        // The Play button is the one the line names; P starts the motion and the line goes.
        assert.equal(await page.evaluate(() => document.querySelector('#controls [data-key="p"]').textContent), 'Play');
        await page.keyboard.press('p');
        assert.equal(await line(), null, 'the line stays once started');
        assert.deepEqual((await keys()).map(([kind, code]) => [kind, code]), [[Event.keyboard, 'p'.charCodeAt(0)]]);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  });

  // Smoothing is the multisampled context, as the desktop's window; the
  // address's ?smoothing=0 asks for one without, as --no-smoothing does.
  test('?smoothing=0 gives a context without antialiasing; without it, one with', async () => {
    for (const [query, antialias] of [['', true], ['?smoothing=0', false], ['?smoothing=1', true]]) {
      const page = await openPage(browser, url + query, Size);
      await waitForProgram(page);
      await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 2, { timeout: 30000 });
      const attributes = await page.evaluate(() => {
        const context = document.getElementById('canvas').getContext('webgl');
        return { antialias: context.getContextAttributes().antialias, samples: context.getParameter(context.SAMPLES) };
      });
      assert.equal(attributes.antialias, antialias, query || 'no query');
      if (antialias) assert.ok(attributes.samples > 1, `${query}: ${attributes.samples} samples`);
      else assert.equal(attributes.samples, 0, query);
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  });

  test('the page\'s files are at most 200 KB gzipped', () => {
    const sizes = readdirSync(Site).map((name) => gzipSync(readFileSync(join(Site, name)), { level: 9 }).length);
    const total = sizes.reduce((a, b) => a + b, 0);
    assert.ok(sizes.length >= 4, 'index.html, .js, .wasm and .data');
    assert.ok(total <= SizeLimit, `${total} bytes gzipped`);
  });
});

describe('frames at fixed states match the desktop program\'s', () => {
  for (const state of States.filter((s) => s.withPictures)) {
    test(state.name, async () => {
      const page = await openTestPage(browser, url, Size);
      const frame = await frameOfState(page, state);
      const result = compareWithDesktop(state.name, frame, desktopFrame(state.name),
                                        desktopFrame(`${state.name}-starless`), state.sheetAsPoints);
      if (result)
        console.log(`${state.name}: ${(result.share * 100).toFixed(3)} % of the pixels differ, ` +
                    `${(result.mismatch * 100).toFixed(1)} % of the stars' light elsewhere`);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

describe('input reaches the program as freeglut on X gives it', () => {
  // [keys held down in order, key pressed, what the program gets: [callback, code]...]
  const Keys = [
    [[], 'c', [[Event.keyboard, 99]]],
    [['Shift'], 'Digit9', [[Event.special, 0x70], [Event.keyboard, 40]]], // (
    [['Shift'], 'Digit0', [[Event.special, 0x70], [Event.keyboard, 41]]], // )
    [['Shift'], 'Slash', [[Event.special, 0x70], [Event.keyboard, 63]]], // ?
    [['Shift'], 'BracketLeft', [[Event.special, 0x70], [Event.keyboard, 123]]], // {
    [['Shift'], 'BracketRight', [[Event.special, 0x70], [Event.keyboard, 125]]], // }
    [['Shift'], 'Minus', [[Event.special, 0x70], [Event.keyboard, 95]]], // _
    [['Shift'], 'Equal', [[Event.special, 0x70], [Event.keyboard, 43]]], // +
    [['Shift'], 'KeyR', [[Event.special, 0x70], [Event.keyboard, 82]]], // R
    [['ShiftRight'], 'Comma', [[Event.special, 0x71], [Event.keyboard, 60]]], // <
    [['Control'], 'KeyA', [[Event.special, 0x72], [Event.keyboard, 1]]],
    [[], 'Period', [[Event.keyboard, 46]]],
    [[], 'Space', [[Event.keyboard, 32]]],
    [[], 'Escape', [[Event.keyboard, 27]]],
    [[], 'Enter', [[Event.keyboard, 13]]],
    [[], 'Tab', [[Event.keyboard, 9]]],
    [[], 'Backspace', [[Event.keyboard, 8]]],
    [[], 'Delete', [[Event.keyboard, 127]]],
    [[], 'ArrowLeft', [[Event.special, 100]]],
    [[], 'ArrowUp', [[Event.special, 101]]],
    [[], 'ArrowRight', [[Event.special, 102]]],
    [[], 'ArrowDown', [[Event.special, 103]]],
    [[], 'PageUp', [[Event.special, 104]]],
    [[], 'End', [[Event.special, 107]]],
    [[], 'F1', [[Event.special, 1]]],
    [[], 'F12', [[Event.special, 12]]],
  ];

  test('keys, without a click first: characters as shifted, control characters, special keys', async () => {
    const page = await openTestPage(browser, url, Size);
    await takeEvents(page);
    for (const [held, key, expected] of Keys) {
      for (const modifier of held) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of [...held].reverse()) await page.keyboard.up(modifier);
      const got = (await takeEvents(page)).map(([kind, code]) => [kind, code]);
      assert.deepEqual(got, expected, `${[...held, key].join('+')}`);
    }
    // A key tells where the pointer is, in the canvas's pixels.
    await page.mouse.move(100, 50);
    await page.keyboard.press('KeyT');
    assert.deepEqual(await takeEvents(page), [[Event.keyboard, 116, 100, 50, 0]]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('the mouse: presses, the drag at the pointer\'s current position, releases, the wheel', async () => {
    const page = await openTestPage(browser, url, Size);
    await takeEvents(page);
    await page.mouse.move(320, 240);
    await page.mouse.down();
    await page.mouse.move(330, 245);
    await page.mouse.move(400, 300);
    await page.mouse.up();
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    await page.mouse.wheel({ deltaY: -100 });
    assert.deepEqual(await takeEvents(page), [
      [Event.mouse, 0, 0, 320, 240],
      [Event.motion, 330, 245, 0, 0],
      [Event.motion, 400, 300, 0, 0],
      [Event.mouse, 0, 1, 400, 300],
      [Event.mouse, 2, 0, 400, 300],
      [Event.mouse, 2, 1, 400, 300],
      [Event.mouse, 3, 0, 400, 300],
      [Event.mouse, 3, 1, 400, 300],
    ]);
    // Moving without a button held is no motion.
    await page.mouse.move(10, 10);
    assert.deepEqual(await takeEvents(page), []);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // [device pixel ratio, the program's window, the canvas's device pixels, the mouse at CSS (100, 50)]
  const Dense = [
    [2, [400, 300], [800, 600], [100, 50]],
    [1.5, [300, 225], [600, 450], [75, 37]], // two device pixels to the program's, the last one short
  ];
  for (const [ratio, window, backing, mouse] of Dense) {
    test(`at a device pixel ratio of ${ratio} the program counts whole device pixels: window, mouse, canvas`,
         async () => {
      const page = await openTestPage(browser, url, { width: 400, height: 300, deviceScaleFactor: ratio });
      await drawAt(page, 500);
      await page.mouse.move(100, 50);
      await page.mouse.down();
      await page.mouse.up();
      assert.deepEqual(await takeEvents(page), [
        [Event.reshape, ...window, 0, 0],
        [Event.mouse, 0, 0, ...mouse],
        [Event.mouse, 0, 1, ...mouse],
      ]);
      const size = await page.evaluate(() => {
        const box = canvas.getBoundingClientRect();
        return [canvas.width, canvas.height, box.width, box.height];
      });
      assert.deepEqual(size, [...backing, 400, 300]);
      await page.close();
    });
  }
});

describe('keys and the drag do on the page what they do on the desktop', () => {
  const NoKeys = { keys: '', specialKey: 0, trails: false };
  const BelowTopLine = (frame) => ({ x0: 0, y0: TopLine, x1: frame.width, y1: frame.height });
  const TopLineOf = (frame) => ({ x0: 0, y0: 0, x1: frame.width, y1: TopLine });
  const SheetArea = { x0: 160, y0: 120, x1: 480, y1: 400 }; // where the sheet waves at 640 x 480
  let plain; // the page's frame with no key pressed

  async function frameWith(keys, act = null) {
    const page = await openTestPage(browser, url, Size);
    const frame = await frameOfState(page, { ...NoKeys, keys }, act);
    assert.deepEqual(page.problems, []);
    await page.close();
    return frame;
  }

  before(async () => {
    plain = await frameWith('');
  });

  test('u: the stars go, all else as on the desktop without them, and its message shows', async () => {
    const frame = await frameWith('u');
    const starless = desktopFrame('defaults-starless');
    const rest = differingShare(frame, starless, null, BelowTopLine(frame));
    assert.ok(rest <= DifferingShareLimit, `${(rest * 100).toFixed(3)} % differ from the starless desktop frame`);
    assert.ok(differingShare(frame, plain, null, TopLineOf(frame)) > DifferingShareLimit, 'no message');
  });

  test('the arrows: a message each, and the sheet moves otherwise', async () => {
    // Held for a while (ten presses, as the key repeats), then frames 50 ms
    // apart, since a longer step counts as 0.05 s only.
    const holding = (key) => async (page) => {
      for (let i = 0; key && i < 10; i++) await page.keyboard.press(key);
      for (let clock = 1050; clock < 1500; clock += 50) await drawAt(page, clock);
    };
    const still = await frameWith('', holding(null));
    const lines = [];
    for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']) {
      const frame = await frameWith('', holding(key));
      assert.ok(differingShare(frame, still, null, SheetArea) > 0.03, `${key}: the sheet is as before`);
      assert.ok(differingShare(frame, still, null, TopLineOf(frame)) > DifferingShareLimit, `${key}: no message`);
      lines.push(frame);
    }
    // Left and Right show different speeds, Up and Down different heights.
    for (const [a, b] of [[0, 1], [2, 3], [0, 2]])
      assert.ok(differingShare(lines[a], lines[b], null, TopLineOf(lines[a])) > DifferingShareLimit,
                `messages ${a} and ${b} are the same`);
  });

  test('r: the textures and the stars come back, and the motion is randomized', async () => {
    const reset = await frameWith('tur');
    const resetAlone = await frameWith('r');
    assert.equal(differingShare(reset, resetAlone), 0, 't and u before r leave nothing behind');
    assert.ok(differingShare(reset, plain, null, SheetArea) > 0.01, 'the motion is as before');
    assert.ok(differingShare(reset, await frameWith('tu'), null, SheetArea) > 0.1, 'still untextured');
  });

  test('the drag turns the world; a press and release in the middle does not', async () => {
    const dragged = await frameWith('', async (page) => {
      await page.mouse.move(320, 240);
      await page.mouse.down();
      await page.mouse.move(440, 300);
    });
    assert.ok(differingShare(dragged, plain, null, SheetArea) > 0.05, 'the world did not turn');
    const clicked = await frameWith('', async (page) => {
      await page.mouse.move(320, 240);
      await page.mouse.down();
      await page.mouse.up();
    });
    assert.equal(differingShare(clicked, plain), 0);
  });
});

describe('the window and the end', () => {
  async function stoppedShown(page) {
    return page.evaluate(() => !document.getElementById('stopped').hidden);
  }

  test('Escape: the program ends after its countdown and the page says how to start again', async () => {
    const page = await openPage(browser, url, Size);
    await waitForProgram(page);
    await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 5, { timeout: 30000 });
    const pressed = Date.now();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('stopped').hidden, { timeout: 20000, polling: 50 });
    const seconds = (Date.now() - pressed) / 1000;
    // About 1.8 s of frame time; a slow frame counts as 0.05 s, so it can take longer.
    assert.ok(seconds >= 1.5, `ended after ${seconds} s`);
    const text = await page.evaluate(() => document.getElementById('stopped').textContent);
    assert.match(text, /start it again/);
    const frames = await framesDrawn(page);
    await sleep(500);
    assert.equal(await framesDrawn(page), frames, 'frames go on after the end');
    // Keys reach nothing any more.
    await page.keyboard.press('KeyR');
    assert.equal(await framesDrawn(page), frames);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('Escape then r: the countdown is called off', async () => {
    const page = await openPage(browser, url, Size);
    await waitForProgram(page);
    await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 5, { timeout: 30000 });
    await page.keyboard.press('Escape');
    await page.keyboard.press('KeyR');
    const frames = await framesDrawn(page);
    await sleep(3500);
    assert.equal(await stoppedShown(page), false);
    assert.ok(await framesDrawn(page) > frames, 'no frames drawn');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('F: a 512 x 512 window in the middle, then the browser\'s full screen, and back', async () => {
    const page = await openPage(browser, url, { width: 1024, height: 768 });
    await waitForProgram(page);
    const look = () => page.evaluate(() => {
      const box = canvas.getBoundingClientRect();
      return { backing: [canvas.width, canvas.height], box: [box.left, box.top, box.width, box.height],
               fullScreen: document.fullscreenElement !== null, window: [innerWidth, innerHeight] };
    });
    const windowed = { backing: [512, 512], box: [256, 128, 512, 512], fullScreen: false, window: [1024, 768] };
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => canvas.width === 512, { timeout: 10000 });
    assert.deepEqual(await look(), windowed);
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => document.fullscreenElement !== null && canvas.width === innerWidth,
                               { timeout: 10000 });
    const full = await look();
    assert.deepEqual(full.backing, full.window);
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => document.fullscreenElement === null && canvas.width === 512,
                               { timeout: 10000 });
    await page.waitForFunction(() => innerWidth === 1024, { timeout: 10000 });
    assert.deepEqual(await look(), windowed);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
