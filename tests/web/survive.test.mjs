// What browsers do to a page, in headless Chromium: the WebGL context taken
// away and given back (WEBGL_lose_context), the page hidden and shown, the
// network gone after a first visit; and the screen kept on while the
// animation is seen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openPage, waitForProgram } from './browser.mjs';
import { differingShare, DifferingShareLimit, pageFrame, TopLine } from './pictures.mjs';
import { drawAt, framesDrawn, openTestPage, sleep } from './page.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');
const Size = { width: 640, height: 480 };
const RestoreMs = 1000;

let browser, server, url;
before(async () => {
  ({ server, url } = await serve(Site));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Takes the context away, gives it back once the page has seen it go, and
// resolves with the milliseconds until the next frame is drawn after that
// (the test entry draws none by itself: then with -1).
function loseAndRestore(page, waitForFrame) {
  return page.evaluate(async (waitForFrame, limit) => {
    const gl = canvas.getContext('webgl');
    const extension = gl.getExtension('WEBGL_lose_context');
    const lost = new Promise((done) => canvas.addEventListener('webglcontextlost', done, { once: true }));
    const back = new Promise((done) => canvas.addEventListener('webglcontextrestored', done, { once: true }));
    extension.loseContext();
    await lost;
    await new Promise((done) => setTimeout(done, 100));
    const frames = Module._ondrel_frames_drawn();
    extension.restoreContext();
    // The context comes back only to a page that said, when it went, that it wants it back.
    const late = new Promise((done, fail) => setTimeout(() => fail(new Error('the context was not restored')), limit));
    await Promise.race([back, late]);
    const start = performance.now();
    if (!waitForFrame) return -1;
    while (Module._ondrel_frames_drawn() === frames && performance.now() - start < limit)
      await new Promise((done) => requestAnimationFrame(done));
    return performance.now() - start;
  }, waitForFrame, RestoreMs * 5);
}

describe('a lost WebGL context', () => {
  test('is restored: the same frames, pictures, stars and all, with nothing said', async () => {
    // Two pages draw the same two frames, one losing its context in between.
    const frames = [];
    for (const lose of [false, true]) {
      const page = await openTestPage(browser, url, Size);
      await drawAt(page, 500);
      if (lose) await loseAndRestore(page, false);
      frames.push(await pageFrame(page)); // the second frame, at the same moment
      assert.equal(await page.evaluate(() => document.getElementById('stopped').hidden), true);
      assert.deepEqual(page.problems, []);
      await page.close();
    }
    const [kept, restored] = frames;
    const share = differingShare(restored, kept);
    assert.ok(share <= DifferingShareLimit, `${(share * 100).toFixed(3)} % of the pixels differ after the restore`);
    assert.equal(differingShare(restored, kept, null, { x0: 0, y0: 0, x1: Size.width, y1: TopLine }), 0,
                 'the top line differs (an error shown?)');
  });

  test('the running page draws again within a second of the restore', async () => {
    const page = await openPage(browser, url, Size);
    await waitForProgram(page);
    await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 5, { timeout: 30000 });
    const ms = await loseAndRestore(page, true);
    assert.ok(ms < RestoreMs, `the first frame came ${ms.toFixed(0)} ms after the restore`);
    await sleep(300);
    assert.equal(await page.evaluate(() => document.getElementById('stopped').hidden), true);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe('hidden and shown again', () => {
  // Bright pixels in the top line: the message there, read from the canvas.
  const messageLight = (page) => page.evaluate((rows) => {
    const gl = canvas.getContext('webgl');
    const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
    const pixels = new Uint8Array(width * rows * 4);
    gl.readPixels(0, height - rows, width, rows, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200) lit++;
    return lit;
  }, TopLine);
  const MessagePixels = 100;

  test('the animation goes on where it was, and the screen stays on only while it is seen', async () => {
    const page = await openPage(browser, url, Size);
    await waitForProgram(page);
    await page.waitForFunction(() => Module.screenKeptOn(), { timeout: 10000 });
    await sleep(3500); // past the start-up hint
    await page.keyboard.press('KeyU'); // its message stands for 3 s of the program's time
    await page.waitForFunction((n) => Module._ondrel_frames_drawn() > n, {}, await framesDrawn(page) + 2);
    assert.ok(await messageLight(page) > MessagePixels, 'no message');

    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden' && !Module.screenKeptOn(),
                               { timeout: 10000 });
    await sleep(4000);
    await page.bringToFront();
    await page.waitForFunction(() => Module.screenKeptOn(), { timeout: 10000 });
    await page.waitForFunction((n) => Module._ondrel_frames_drawn() > n, {}, await framesDrawn(page) + 2);
    assert.ok(await messageLight(page) > MessagePixels, 'the message went while the page was hidden');
    await page.waitForFunction(
      (rows) => {
        const gl = canvas.getContext('webgl');
        const pixels = new Uint8Array(gl.drawingBufferWidth * rows * 4);
        gl.readPixels(0, gl.drawingBufferHeight - rows, gl.drawingBufferWidth, rows, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        return !pixels.some((v, i) => i % 4 === 0 && v > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200);
      }, { timeout: 10000, polling: 100 }, TopLine);

    // After Escape's end the screen may sleep.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('stopped').hidden, { timeout: 20000 });
    assert.equal(await page.evaluate(() => Module.screenKeptOn()), false);
    assert.deepEqual(page.problems, []);
    await other.close();
    await page.close();
  });
});

describe('offline', () => {
  test('after one visit, with the network gone, a reload draws the page', async () => {
    const own = await serve(Site); // its own server, stopped halfway
    const page = await openPage(browser, own.url, Size);
    await waitForProgram(page);
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      const kept = await (await caches.open('ondrel-page')).keys();
      return registration.active && kept.length >= 8;
    }, { timeout: 30000, polling: 200 });
    own.server.closeAllConnections();
    await new Promise((done) => own.server.close(done));
    await page.setOfflineMode(true);
    page.problems = [];
    await page.reload({ waitUntil: 'load' });
    await waitForProgram(page);
    await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 5, { timeout: 30000 });
    assert.equal(await page.evaluate(() => document.getElementById('stopped').hidden), true);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
