// The page as a desktop's wallpaper, as its hosts open it: from the disk
// (file://), the hosts' calls made as their documentation gives them. The
// packages' files parse and name what exists, with each host's settings of
// the program's own ranges and defaults; in Chromium (both hosts run
// Chromium) each setting reaches the program, at load and live, smoothing by
// loading the page again; the pause draws nothing and asks for no frame; the
// frame-rate limit holds; a folder's pictures reach the page's picture list
// and a removed one leaves it; and the page shows nothing of its own. Neither
// host runs Firefox or WebKit: there the page is only loaded from the disk,
// when asked for (it costs each engine's start-up).
//   ONDREL_WALLPAPER_ENGINES  the engines to load it in (default: chromium;
//                             chromium,firefox,webkit for all three)
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { closePages, keepProblems, launchBrowser, launchEngine, openPage, problemsOf, waitForProgram } from './browser.mjs';
import { framesDrawn, sleep } from './page.mjs';
import { solidPng } from './picture_files.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Built = resolve(process.env.ONDREL_SITE || join(Root, 'build-web/site'), '..');
const EngineFolder = join(Built, 'wallpaper-engine');
const LivelyZip = join(Built, 'ondrel-lively.zip');
const PageUrl = pathToFileURL(join(EngineFolder, 'index.html')).href;
const Chosen = (process.env.ONDREL_WALLPAPER_ENGINES || 'chromium').split(',').filter(Boolean);
const Size = { width: 640, height: 480 };

// The program's own settings: the time per picture in seconds within its
// bounds, the flags, and the speed and size factors as presses of their
// keys from 1.00 (no bound of the program's: the hosts offer 30 either way,
// a factor of 23.6 or 0.042). `read` is ondrel_host_setting's number.
const Program = {
  picturetime: { kind: 'slider', value: 30, min: 1, max: 86400, read: 0 },
  stars: { kind: 'flag', value: true, read: 1 },
  smoothing: { kind: 'flag', value: true },
  framerate: { kind: 'flag', value: false, read: 2 },
  mainspeed: { kind: 'slider', value: 0, min: -30, max: 30, read: 3 },
  rotatespeed: { kind: 'slider', value: 0, min: -30, max: 30, read: 4 },
  objectsize: { kind: 'slider', value: 0, min: -30, max: 30, read: 5 },
};
// The program's value after that many presses of a factor's key, each
// product narrowed to a float as the key leaves it.
function factorAfter(presses) {
  let factor = 1;
  for (let i = 0; i < Math.abs(presses); i++) factor = Math.fround(factor * (presses > 0 ? 1.111111 : 0.9));
  return factor;
}
// What the program holds for a host's value of a setting.
function programValue(name, value) {
  if (Program[name].kind === 'flag') return value ? 1 : 0;
  if (name === 'picturetime') return Math.min(Math.max(value, 1), 86400);
  return factorAfter(value);
}
// Values away from each default, as a user would choose them.
const Picked = { picturetime: 120, stars: false, framerate: true, mainspeed: 3, rotatespeed: -2, objectsize: 5 };

async function programSettings(page) {
  return page.evaluate((reads) => Object.fromEntries(
    Object.entries(reads).map(([name, read]) => [name, Module._ondrel_host_setting(read)])),
  Object.fromEntries(Object.entries(Program).filter(([, s]) => 'read' in s).map(([n, s]) => [n, s.read])));
}
const antialiased = (page) => page.evaluate(() => canvas.getContext('webgl').getContextAttributes().antialias);

// The wallpaper as a host opens it, running.
async function openOn(browser) {
  const page = await browser.newPage();
  keepProblems(page);
  await page.setViewport({ deviceScaleFactor: 1, ...Size });
  await page.goto(PageUrl, { waitUntil: 'load' });
  await running(page);
  return page;
}

async function running(page, frames = 3) {
  await waitForProgram(page);
  await page.waitForFunction(`Module._ondrel_frames_drawn() >= ${frames}`, { timeout: 30000, polling: 50 });
}

describe('the packages', () => {
  let lively;
  before(() => {
    lively = mkdtempSync(join(tmpdir(), 'ondrel-lively-'));
    execFileSync('cmake', ['-E', 'tar', 'xf', LivelyZip], { cwd: lively });
  });
  after(() => rmSync(lively, { recursive: true, force: true }));
  const json = (folder, name) => JSON.parse(readFileSync(join(folder, name), 'utf8'));
  const isFile = (folder, name) => typeof name === 'string' && existsSync(join(folder, name)) &&
    statSync(join(folder, name)).isFile();

  test("Lively's zip: LivelyInfo.json and LivelyProperties.json, the program's settings", () => {
    const info = json(lively, 'LivelyInfo.json');
    assert.equal(info.Type, 1, 'a web page');
    assert.equal(info.IsAbsolutePath, false);
    assert.ok(isFile(lively, info.FileName) && info.FileName === 'index.html');
    assert.ok(isFile(lively, info.Preview) && isFile(lively, info.Thumbnail), 'the preview picture');
    for (const field of ['Title', 'Desc', 'Author', 'License']) assert.ok(info[field], field);
    assert.equal(info.License, 'MIT');
    assert.match(info.Arguments, /--pause-event true/, 'the pause is told to the page');
    assert.equal(readFileSync(join(lively, 'index.html'), 'utf8'),
                 readFileSync(join(EngineFolder, 'index.html'), 'utf8'), "the same page as Wallpaper Engine's");

    const properties = json(lively, 'LivelyProperties.json');
    assert.deepEqual(Object.keys(properties).sort(), Object.keys(Program).sort());
    for (const [name, own] of Object.entries(Program)) {
      const property = properties[name];
      assert.ok(property.text, name);
      if (own.kind === 'flag') {
        assert.deepEqual([property.type, property.value], ['checkbox', own.value], name);
      } else {
        assert.deepEqual([property.type, property.value, property.min, property.max, property.step],
                         ['slider', own.value, own.min, own.max, 1], name);
      }
    }
  });

  test("Wallpaper Engine's folder: project.json, the program's settings and a folder of pictures", () => {
    const project = json(EngineFolder, 'project.json');
    assert.equal(project.type, 'web');
    assert.ok(isFile(EngineFolder, project.file) && project.file === 'index.html');
    assert.ok(isFile(EngineFolder, project.preview), 'the preview picture');
    assert.ok(project.title && project.description);
    const properties = project.general.properties;
    assert.deepEqual(Object.keys(properties).sort(), [...Object.keys(Program), 'pictures'].sort());
    for (const [name, own] of Object.entries(Program)) {
      const property = properties[name];
      assert.ok(property.text, name);
      if (own.kind === 'flag') {
        assert.deepEqual([property.type, property.value], ['bool', own.value], name);
      } else {
        assert.deepEqual([property.type, property.value, property.min, property.max, property.fraction],
                         ['slider', own.value, own.min, own.max, false], name);
      }
    }
    assert.deepEqual([properties.pictures.type, properties.pictures.mode], ['directory', 'fetchall']);
  });

  test('the page loads nothing but itself: the program and its pictures are inside', () => {
    const page = readFileSync(join(EngineFolder, 'index.html'), 'utf8');
    assert.doesNotMatch(page, /<script[^>]* src=|index\.(js|wasm|data)\b|rel="manifest"/);
  });
});

describe('Chromium, as both hosts run the page', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  afterEach(() => closePages(browser));
  after(async () => {
    await browser?.close();
  });

  // The page as a host opens it; `atLoad` runs in it before its own scripts.
  async function openWallpaper(atLoad = null, argument = null) {
    const page = await browser.newPage();
    keepProblems(page);
    await page.setViewport({ deviceScaleFactor: 1, ...Size });
    if (atLoad) await page.evaluateOnNewDocument(atLoad, argument);
    await page.goto(PageUrl, { waitUntil: 'load' });
    return page;
  }

  test('runs from the disk as a wallpaper: no controls, lines, start-up message or hidden pointer', async () => {
    // Even where the system asks for reduced motion, which on a page starts it paused.
    const page = await browser.newPage();
    keepProblems(page);
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await page.setViewport({ deviceScaleFactor: 1, ...Size });
    await page.goto(PageUrl, { waitUntil: 'load' });
    await running(page);
    await page.mouse.move(300, 200);
    await page.mouse.move(320, 240);
    const look = await page.evaluate(() => ({
      canvas: [canvas.width, canvas.height],
      controls: getComputedStyle(document.getElementById('controls')).display,
      lines: getComputedStyle(document.getElementById('lines')).display,
      notice: document.getElementById('stopped').hidden,
      cursor: getComputedStyle(canvas).cursor,
    }));
    assert.deepEqual(look, { canvas: [640, 480], controls: 'none', lines: 'none', notice: true, cursor: 'auto' });
    // The motion runs: a frame drawn later differs from one before.
    const before = await page.screenshot({ encoding: 'base64' });
    await sleep(500);
    assert.notEqual(await page.screenshot({ encoding: 'base64' }), before, 'the motion stands still');
    assert.deepEqual(page.problems, []);
  });

  test("Lively: each setting reaches the program live, smoothing by loading the page again; the pause", async () => {
    const page = await openWallpaper();
    await running(page);
    const defaults = Object.fromEntries(Object.keys(Picked).map((name) => [name, programValue(name, Program[name].value)]));
    assert.deepEqual(await programSettings(page), defaults, "the program's own defaults before any call");
    assert.equal(await antialiased(page), true);
    for (const [name, value] of Object.entries(Picked))
      await page.evaluate((n, v) => window.livelyPropertyListener(n, v), name, value);
    const chosen = Object.fromEntries(Object.entries(Picked).map(([n, v]) => [n, programValue(n, v)]));
    assert.deepEqual(await programSettings(page), chosen);
    // The hosts' ends of each range are the program's.
    for (const [name, own] of Object.entries(Program).filter(([, s]) => s.kind === 'slider')) {
      for (const end of [own.min, own.max]) {
        await page.evaluate((n, v) => window.livelyPropertyListener(n, v), name, end);
        assert.equal((await programSettings(page))[name], programValue(name, end), `${name} at ${end}`);
      }
      await page.evaluate((n, v) => window.livelyPropertyListener(n, v), name, Picked[name]);
    }
    await page.evaluate(() => window.livelyPropertyListener('picturetime', 86401));
    assert.equal((await programSettings(page)).picturetime, 86400, 'past the end, the bound');
    await page.evaluate(() => window.livelyPropertyListener('picturetime', 120));

    await Promise.all([page.waitForNavigation(), page.evaluate(() => window.livelyPropertyListener('smoothing', false))]);
    await running(page);
    assert.equal(await antialiased(page), false, 'smoothing off');
    assert.deepEqual(await programSettings(page), chosen, 'the settings kept over the reload');
    // Changed while the host has it paused, it stays paused over the reload.
    await page.evaluate(() => window.livelyWallpaperPlaybackChanged('{"IsPaused":true}'));
    await Promise.all([page.waitForNavigation(), page.evaluate(() => window.livelyPropertyListener('smoothing', true))]);
    await waitForProgram(page);
    await sleep(500);
    assert.equal(await framesDrawn(page), 0, 'frames drawn while paused');
    await page.evaluate(() => window.livelyWallpaperPlaybackChanged('{"IsPaused":false}'));
    await running(page);
    assert.equal(await antialiased(page), true, 'smoothing on again');

    await checkPause(page, () => window.livelyWallpaperPlaybackChanged('{"IsPaused":true}'),
                     () => window.livelyWallpaperPlaybackChanged('{"IsPaused":false}'));
    assert.deepEqual(page.problems, []);
  });

  // No frame drawn and no animation frame asked for while paused; at once again after.
  async function checkPause(page, pause, resume) {
    await running(page);
    // The count starts with the pause, between two of the page's frames.
    await page.evaluate(`(() => {
      const ask = window.requestAnimationFrame;
      window.framesAsked = 0;
      window.requestAnimationFrame = (callback) => { window.framesAsked++; return ask(callback); };
      (${pause})();
    })()`);
    const clock = () => [Module._ondrel_now_seconds(), performance.now() / 1000];
    const drawn = await framesDrawn(page);
    const [seen, real] = await page.evaluate(clock);
    await sleep(1000);
    assert.deepEqual(await page.evaluate(() => [Module._ondrel_frames_drawn(), window.framesAsked]), [drawn, 0],
                     'frames drawn or asked for while paused');
    await page.evaluate(resume);
    await page.waitForFunction((n) => Module._ondrel_frames_drawn() > n + 2, { timeout: 5000, polling: 20 }, drawn);
    // The program's clock stood still meanwhile: the animation goes on where it was.
    const [seenAfter, realAfter] = await page.evaluate(clock);
    const standing = (realAfter - real) - (seenAfter - seen);
    assert.ok(standing > 0.8 && standing < 1.5, `the clock stood still ${standing.toFixed(2)} s of the 1 s pause`);
  }

  test('Wallpaper Engine: the settings at load, the pause, the frame-rate limit', async () => {
    // As the host does when it loads the wallpaper: every property, smoothing off among them.
    const page = await openWallpaper((chosen) => {
      document.addEventListener('DOMContentLoaded', () => {
        const properties = { smoothing: { value: false } };
        for (const [name, value] of Object.entries(chosen)) properties[name] = { value };
        window.wallpaperPropertyListener.applyUserProperties(properties);
        window.wallpaperPropertyListener.applyGeneralProperties({ fps: 10 });
      });
    }, Picked);
    await running(page);
    assert.equal(await antialiased(page), false, 'smoothing off');
    assert.deepEqual(await programSettings(page),
                     Object.fromEntries(Object.entries(Picked).map(([n, v]) => [n, programValue(n, v)])));
    await page.evaluate(() => window.wallpaperPropertyListener.applyUserProperties({ stars: { value: true } }));
    assert.equal((await programSettings(page)).stars, 1, 'a change alone');

    // 10 frames a second: over 2 s, at most 21, and most of them (SwiftShader draws some 20 here).
    let drawn = await framesDrawn(page);
    await sleep(2000);
    drawn = (await framesDrawn(page)) - drawn;
    assert.ok(drawn <= 21 && drawn >= 8, `${drawn} frames in 2 s at a limit of 10 a second`);

    await checkPause(page, () => window.wallpaperPropertyListener.setPaused(true),
                     () => window.wallpaperPropertyListener.setPaused(false));
    assert.deepEqual(page.problems, []);
  });
});

// The pictures themselves, read from the disk where the host's Chromium lets
// a page from the disk read other files (plain Chromium refuses it): the
// page's list of pictures reads each when its turn comes.
describe('Chromium reading files from the disk', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser({ args: ['--allow-file-access-from-files'] });
  });
  afterEach(() => closePages(browser));
  after(async () => {
    await browser?.close();
  });

  test("Wallpaper Engine's folder: its pictures reach the page's list as files, a changed one again, a removed one out", async () => {
    const folder = mkdtempSync(join(tmpdir(), 'ondrel pictures #1 '));
    const paths = ['a.png', 'b c.png', 'd#e?.png'].map((name) => join(folder, name));
    paths.forEach((path, n) => writeFileSync(path, solidPng(64, 64, [255, 0, 80 * n])));
    const page = await openOn(browser);
    // The page's list of pictures, its calls kept on the way through.
    await page.evaluate(() => {
      const list = window.ondrelPictures;
      window.pictureCalls = [];
      window.ondrelPictures = Object.fromEntries(['add', 'remove', 'clear', 'setPictureTime'].map((name) =>
        [name, (...args) => { window.pictureCalls.push([name, ...args]); return list[name](...args); }]));
    });
    try {
      const take = () => page.evaluate(() => window.pictureCalls.splice(0).map(([name, ...values]) =>
        [name, ...values.map((value) => (name === 'add' ? value.map((item) => [item.name, item.url]) : value))]));
      const added = (list) => list.map((path) => [path, pathToFileURL(path).href]);
      const listener = (name, files) => page.evaluate((n, f) => window.wallpaperPropertyListener[n]('pictures', f), name, files);

      // The first listing is the whole folder: it replaces the page's list.
      await listener('userDirectoryFilesAddedOrChanged', paths);
      const [clear, [kind, items]] = await take();
      assert.deepEqual([clear, kind], [['clear'], 'add']);
      for (const [[name, address], path] of items.map((item, n) => [item, paths[n]])) {
        assert.equal(name, path);
        assert.match(address, /^file:\/\/\//, 'file:/// and the path');
        assert.equal(fileURLToPath(address), path, 'the URL names the file');
      }
      await listener('userDirectoryFilesRemoved', [paths[1]]);
      assert.deepEqual(await take(), [['remove', [paths[1]]]]);
      await listener('userDirectoryFilesAddedOrChanged', [paths[0]]);
      assert.deepEqual(await take(), [['remove', [paths[0]]], ['add', added([paths[0]])]], 'a changed one, again');
      await page.evaluate(() => window.wallpaperPropertyListener.userDirectoryFilesAddedOrChanged('other', ['/x.png']));
      assert.deepEqual(await take(), [], "another property's files");
      await page.evaluate(() => window.wallpaperPropertyListener.applyUserProperties({ picturetime: { value: 45 } }));
      assert.deepEqual(await take(), [['setPictureTime', 45]]);
      assert.equal((await programSettings(page)).picturetime, 45);
      assert.deepEqual(page.problems, []);
    } finally {
      // The page keeps its list for the next load (of this browser's profile).
      await page.evaluate(() => window.ondrelPictures.clear());
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("Wallpaper Engine's folder: a picture put there reaches the sheet, and leaves it when removed", async () => {
    const folder = mkdtempSync(join(tmpdir(), 'ondrel pictures '));
    try {
      const green = join(folder, 'green.png');
      writeFileSync(green, solidPng(256, 256, [0, 255, 0]));
      const page = await openOn(browser);
      // How much of the frame is the picture's green.
      const greenShare = () => page.evaluate(() => {
        const gl = canvas.getContext('webgl');
        const rgba = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
        gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        let n = 0;
        for (let i = 0; i < rgba.length; i += 4) n += rgba[i] < 60 && rgba[i + 1] > 180 && rgba[i + 2] < 60;
        return n / (rgba.length / 4);
      });
      const until = async (wanted, what) => {
        const end = Date.now() + 30000;
        while (!wanted(await greenShare())) {
          if (Date.now() > end) throw new Error(`waited 30 s for ${what}`);
          await sleep(200);
        }
      };
      assert.ok((await greenShare()) < 0.01, 'no green before');
      await page.evaluate((f) => window.wallpaperPropertyListener.userDirectoryFilesAddedOrChanged('pictures', f), [green]);
      await until((share) => share > 0.05, 'the green picture on the sheet');
      await page.evaluate((f) => window.wallpaperPropertyListener.userDirectoryFilesRemoved('pictures', f), [green]);
      await until((share) => share < 0.01, 'the sheet without it');
      assert.deepEqual(page.problems, []);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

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

    test('runs from the disk', async () => {
      const page = await openPage(browser, PageUrl, Size);
      await running(page, 10);
      assert.deepEqual(await page.evaluate(() => getComputedStyle(document.getElementById('controls')).display), 'none');
      assert.deepEqual(await problemsOf(page), []);
    });
  });
}
