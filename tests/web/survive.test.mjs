// What browsers do to a page, in headless Chromium: the WebGL context taken
// away and given back (WEBGL_lose_context), the page hidden and shown, the
// network gone after a first visit, an update served while the network
// fails; and the screen kept on while the animation is seen.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, renameSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';

import { closePages, keepProblems, launchBrowser, openPage, waitForProgram } from './browser.mjs';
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
afterEach(() => closePages(browser));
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

describe('offline and updates', () => {
  // The page's build as its service worker has it ready: its cache whole.
  async function readyBuild(page) {
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.ready;
      return !!registration.active;
    }, { timeout: 30000, polling: 200 });
    return page.evaluate(() => caches.keys());
  }

  test('after one visit, with the network gone, a reload draws the page', async () => {
    const own = await serve(Site); // its own server, stopped halfway
    try {
      const page = await openPage(browser, own.url, Size);
      await waitForProgram(page);
      assert.equal((await readyBuild(page)).length, 1, 'one build kept');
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
    } finally {
      own.server.closeAllConnections();
      own.server.close();
    }
  });

  // Two builds, A and B: the built site, each file marked with its build
  // where the page can read it (the page, a line at the end of index.js, a
  // custom section of index.wasm), and its service worker stamped as the
  // build stamps it. Served through a proxy that drops the requests the
  // test names, from a folder whose link the test turns from A to B.
  function markBuild(folder, build) {
    cpSync(Site, folder, { recursive: true });
    const html = join(folder, 'index.html');
    writeFileSync(html, readFileSync(html, 'utf8').replace('</body>', `<script>(window.builds = window.builds || {}).html = '${build}';</script></body>`));
    appendFileSync(join(folder, 'index.js'), `\n(window.builds = window.builds || {}).js = '${build}';\n`);
    const name = Buffer.from('ondrel-build'), mark = Buffer.from(build);
    const section = Buffer.concat([Buffer.from([name.length]), name, mark]);
    appendFileSync(join(folder, 'index.wasm'), Buffer.concat([Buffer.from([0, section.length]), section]));
    execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${join(Root, 'web/sw.js')}`, '-P', join(Root, 'web/stamp_sw.cmake')]);
    return `ondrel-${readFileSync(join(folder, 'sw.js'), 'utf8').match(/var Build = '(\w+)'/)[1]}`;
  }
  // index.wasm's mark, as the page compiles it.
  function watchWasm() {
    const marked = (result) => {
      const sections = result.module ? WebAssembly.Module.customSections(result.module, 'ondrel-build') : [];
      if (sections.length) (window.builds = window.builds || {}).wasm = new TextDecoder().decode(sections[0]);
      return result;
    };
    const streaming = WebAssembly.instantiateStreaming, plain = WebAssembly.instantiate;
    WebAssembly.instantiateStreaming = (...args) => streaming(...args).then(marked);
    WebAssembly.instantiate = (...args) => plain(...args).then(marked);
  }
  async function buildsOf(page) {
    await waitForProgram(page);
    await page.waitForFunction(() => Module._ondrel_frames_drawn() >= 3, { timeout: 30000 });
    return page.evaluate(() => ({ ...window.builds, stopped: !document.getElementById('stopped').hidden }));
  }
  const Whole = (build) => ({ html: build, js: build, wasm: build, stopped: false });
  // Asks for the worker of what is served now and waits until it is kept or refused.
  async function tryUpdate(page) {
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      await registration.update().catch(() => {});
      while (registration.installing) await new Promise((done) => setTimeout(done, 50));
    });
  }

  test('an update served mid-visit, with the network failing, leaves one build running, old or new', async () => {
    const work = mkdtempSync(join(tmpdir(), 'ondrel-builds-'));
    const site = join(work, 'site');
    const pointTo = (build) => {
      symlinkSync(join(work, build), join(work, 'next'));
      renameSync(join(work, 'next'), site);
    };
    const a = markBuild(join(work, 'a'), 'A'), b = markBuild(join(work, 'b'), 'B');
    // A deployment copied halfway: B's worker beside A's files.
    cpSync(join(work, 'a'), join(work, 'half'), { recursive: true });
    cpSync(join(work, 'b/sw.js'), join(work, 'half/sw.js'));
    pointTo('a');
    const origin = await serve(site);
    let dropped = () => false;
    const requested = [];
    const proxy = createServer((request, response) => {
      requested.push(request.url);
      if (dropped(request.url)) return request.socket.destroy();
      const upstream = httpRequest(new URL(request.url, origin.url), { method: request.method, headers: request.headers },
                                   (answer) => {
                                     response.writeHead(answer.statusCode, answer.headers);
                                     answer.pipe(response);
                                   });
      upstream.on('error', () => request.socket.destroy());
      request.pipe(upstream);
    });
    await new Promise((done) => proxy.listen(0, '127.0.0.1', done));
    const url = `http://127.0.0.1:${proxy.address().port}/`;
    try {
      const page = await browser.newPage();
      keepProblems(page);
      await page.setViewport({ deviceScaleFactor: 1, ...Size });
      await page.evaluateOnNewDocument(watchWasm);
      await page.goto(url, { waitUntil: 'load' });
      assert.deepEqual(await buildsOf(page), Whole('A'), 'the first visit');
      assert.deepEqual(await readyBuild(page), [a]);

      // B is served, and every request for its index.wasm fails: B's worker
      // is refused, and the reload runs A from its cache.
      pointTo('b');
      dropped = (path) => path.startsWith('/index.wasm');
      requested.length = 0;
      await page.reload({ waitUntil: 'load' });
      assert.deepEqual(await buildsOf(page), Whole('A'), 'the reload with B served and its index.wasm failing');
      await tryUpdate(page);
      assert.ok(requested.some((path) => path.startsWith('/index.wasm')), 'B\'s worker never asked for index.wasm');
      assert.deepEqual(await page.evaluate(() => caches.keys()), [a], 'B\'s part-filled cache was kept');

      // B's worker beside A's files: no file is of its build, and it is refused too.
      pointTo('half');
      dropped = () => false;
      await page.reload({ waitUntil: 'load' });
      assert.deepEqual(await buildsOf(page), Whole('A'), 'the reload with a half-copied B');
      await tryUpdate(page);
      assert.deepEqual(await page.evaluate(() => caches.keys()), [a], 'a cache of mixed files was kept');

      // B whole: its worker keeps it and waits while A runs here; the next
      // visit, once no page runs A, is B, and A's cache is gone.
      pointTo('b');
      page.problems = [];
      await page.reload({ waitUntil: 'load' });
      assert.deepEqual(await buildsOf(page), Whole('A'), 'the reload while B is fetched');
      await tryUpdate(page);
      assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), [a, b].sort(), 'B is not kept whole');
      await page.close();
      let builds;
      for (let visit = 0; visit < 10 && builds?.html !== 'B'; visit++) {
        const next = await browser.newPage();
        keepProblems(next);
        await next.setViewport({ deviceScaleFactor: 1, ...Size });
        await next.evaluateOnNewDocument(watchWasm);
        await next.goto(url, { waitUntil: 'load' });
        builds = await buildsOf(next);
        assert.equal(new Set([builds.html, builds.js, builds.wasm]).size, 1, `a page of two builds: ${JSON.stringify(builds)}`);
        if (builds.html === 'B') {
          await next.waitForFunction((a) => caches.keys().then((names) => !names.includes(a)), { timeout: 10000 }, a);
          assert.deepEqual(await next.evaluate(() => caches.keys()), [b]);
          assert.deepEqual(next.problems, []);
        }
        await next.close();
      }
      assert.deepEqual(builds, Whole('B'), 'B never took over');
    } finally {
      proxy.closeAllConnections();
      proxy.close();
      origin.server.closeAllConnections();
      origin.server.close();
      rmSync(work, { recursive: true, force: true });
    }
  });
});
