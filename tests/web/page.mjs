// The page as the tests drive it: the test entry (`?test`: the clock set by
// the test, frames drawn when asked, what reaches the program recorded) and
// the frame states of the desktop renderer played through real key presses.
import { openPage, waitForProgram } from './browser.mjs';
import { pageFrame } from './pictures.mjs';

// GLUT's special keys as the browser names them.
const SpecialKeyNames = { 100: 'ArrowLeft', 101: 'ArrowUp', 102: 'ArrowRight', 103: 'ArrowDown' };

export async function openTestPage(browser, url, viewport) {
  const page = await openPage(browser, `${url}?test`, viewport);
  await waitForProgram(page);
  return page;
}

export async function setClock(page, milliseconds) {
  await page.evaluate((ms) => Module._ondrel_test_clock(ms), milliseconds);
}

export async function drawAt(page, milliseconds) {
  await setClock(page, milliseconds);
  await page.evaluate(() => Module._ondrel_test_frame());
}

// What reached the program's callbacks since the last call: [kind, a, b, c, d].
export const Event = { reshape: 0, keyboard: 1, special: 2, mouse: 3, motion: 4 };
export async function takeEvents(page) {
  return page.evaluate(() => {
    const events = Module.glutEvents || [];
    Module.glutEvents = [];
    return events;
  });
}

// Empties the record once the program has had its window's size: the first
// reshape comes with the page's first animation frame, which may follow the
// program's start (in WebKit, at times, after the test's first key). What
// is recorded next is the test's own doing.
export async function settleEvents(page) {
  await page.waitForFunction(() => {
    const reshapes = (Module.glutEvents || []).filter(([kind]) => kind === 0);
    const last = reshapes[reshapes.length - 1];
    return !!last && last[1] === innerWidth && last[2] === innerHeight;
  }, { timeout: 30000, polling: 50 });
  await takeEvents(page);
}

// The renderer's sequence (tests/fixedgl/frame_render.cpp): a frame at
// 0.5 s, the keys at 1 s, trails' frames every 0.1 s, the frame at 1.5 s.
// `act` runs at 1 s after the keys, for input of other kinds.
export async function frameOfState(page, state, act = null) {
  await drawAt(page, 500);
  await setClock(page, 1000);
  for (const key of state.keys) await page.keyboard.press(key);
  if (state.specialKey) await page.keyboard.press(SpecialKeyNames[state.specialKey]);
  if (act) await act(page);
  if (state.trails) {
    await page.keyboard.press(' ');
    for (let clock = 1100; clock < 1500; clock += 100) await drawAt(page, clock);
  }
  await setClock(page, 1500);
  return pageFrame(page);
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Frames the page has drawn on its own, by its animation frames.
export async function framesDrawn(page) {
  return page.evaluate(() => Module._ondrel_frames_drawn());
}
