// The page in headless Chromium: it loads cleanly, draws the desktop
// program's frames, and keys, the mouse, full screen and Escape do what they
// do on the desktop. Run by scripts/web --test (node --test), which builds
// the site and the desktop frames first:
//   ONDREL_SITE            the built site (default: build-web/site)
//   ONDREL_DESKTOP_FRAMES  the desktop frames, written by frame_render_fixed
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openPage, waitForProgram } from './browser.mjs';
import {
  blockLight, differingShare, DifferingShareLimit, lightMismatch, LightTolerance, neighbourhoodMax, pageFrame,
  readFrameStates, readPpm, starMask, TopLine, totalLight,
} from './pictures.mjs';
import { drawAt, Event, frameOfState, framesDrawn, openTestPage, setClock, sleep, takeEvents } from './page.mjs';
import { serve } from './serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');
const DesktopFrames = process.env.ONDREL_DESKTOP_FRAMES;
const States = readFrameStates(join(Root, 'tests/fixedgl/frame_states.h'));
const Size = { width: 640, height: 480 }; // the renderer's
const SizeLimit = 200 * 1024;

let browser, server, url;

before(async () => {
  ({ server, url } = await serve(Site));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

function desktopFrame(name) {
  assert.ok(DesktopFrames, 'ONDREL_DESKTOP_FRAMES names no folder of desktop frames');
  return readPpm(join(DesktopFrames, `${name}.ppm`));
}

// The page's frame against the desktop's frame of the same state and its starless twin.
function compareWithDesktop(name, frame, desktop, starless, sheetAsPoints) {
  assert.equal(frame.width, desktop.width, `${name}: width`);
  assert.equal(frame.height, desktop.height, `${name}: height`);
  if (sheetAsPoints) {
    const mismatch = lightMismatch(blockLight(frame), blockLight(desktop));
    assert.ok(mismatch <= LightTolerance, `${name}: ${(mismatch * 100).toFixed(1)} % of the light elsewhere`);
    return;
  }
  const stars = starMask(desktop, starless);
  const share = differingShare(frame, desktop, stars);
  assert.ok(share <= DifferingShareLimit, `${name}: ${(share * 100).toFixed(3)} % of the pixels differ`);
  const line = differingShare(frame, desktop, stars, { x0: 0, y0: 0, x1: frame.width, y1: TopLine });
  assert.ok(line <= DifferingShareLimit, `${name}: ${(line * 100).toFixed(3)} % of the top line differs`);
  const ground = neighbourhoodMax(starless);
  const mismatch = lightMismatch(blockLight(frame, ground, stars), blockLight(desktop, ground, stars));
  assert.ok(mismatch <= LightTolerance,
            `${name}: ${(mismatch * 100).toFixed(1)} % of the stars' light elsewhere`);
  return { share, mismatch };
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
    await page.close();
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

  test('on a high-DPI screen the program sees device pixels: the window and the mouse', async () => {
    const page = await openTestPage(browser, url, { width: 400, height: 300, deviceScaleFactor: 2 });
    await drawAt(page, 500);
    await page.mouse.move(100, 50);
    await page.mouse.down();
    await page.mouse.up();
    assert.deepEqual(await takeEvents(page), [
      [Event.reshape, 800, 600, 0, 0],
      [Event.mouse, 0, 0, 200, 100],
      [Event.mouse, 0, 1, 200, 100],
    ]);
    const size = await page.evaluate(() => {
      const box = canvas.getBoundingClientRect();
      return [canvas.width, canvas.height, box.width, box.height];
    });
    assert.deepEqual(size, [800, 600, 400, 300]);
    await page.close();
  });
});
