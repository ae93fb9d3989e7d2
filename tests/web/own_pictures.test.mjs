// The visitor's own pictures on the page, decoded by the browser: a PNG
// dropped on the page, and one picked with the page's button, each replaces
// the sheet's pictures at the next frame; a JPEG stands upright by its EXIF
// orientation, all eight of them; WebP is read and keeps its transparency as
// PNG does, where other pictures get the sheet's alpha of 250; pictures come
// in the order given, and a file the browser cannot read is left out with a
// line. The fixtures are drawn and encoded by Chromium's canvas; every engine
// chosen then decodes the same bytes.
//   ONDREL_ENGINES  the engines beside Chromium (default: firefox,webkit;
//                   they draw WebGL only on the X display DISPLAY names)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, launchEngine, problemsOf, waitForProgram } from './browser.mjs';
import { drawAt, openTestPage, setClock, sleep } from './page.mjs';
import { adobeRedInSrgb, adobeRgbProfile, heifOf, noisePng, solidPng } from './picture_files.mjs';
import { pageFrame } from './pictures.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');
const Chosen = ['chromium', ...(process.env.ONDREL_ENGINES ?? 'firefox,webkit').split(',')]
  .filter((name, i, all) => name && all.indexOf(name) === i);
const Size = { width: 320, height: 240 }; // small, so frames are quick to draw and read

const Colours = { red: [255, 0, 0], green: [0, 255, 0], blue: [0, 0, 255], yellow: [255, 255, 0] };
// The upright picture's quadrants: top left, top right, bottom left, bottom right.
const Quadrants = ['red', 'green', 'blue', 'yellow'];
const Shown = (Size.width * Size.height) / 15; // a picture on the sheet covers far more
const ShownQuadrant = Shown / 5;
const Near = 40; // a channel this close to the colour's, after the sheet's alpha and filtering

// ---- The fixtures, made in a Chromium page ----------------------------------

// Runs in the page: { name: { type, base64 } } of every file the tests drop.
async function makeFixtures(quadrants, colours) {
  const encode = (canvas, type) => new Promise((done) => canvas.toBlob(done, type, 0.95))
    .then(async (blob) => ({ type: blob.type, bytes: new Uint8Array(await blob.arrayBuffer()) }));
  const canvasOf = (width, height, paint) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    paint(canvas.getContext('2d'), width, height);
    return canvas;
  };
  const fill = (colour) => (context, width, height) => {
    context.fillStyle = `rgb(${colours[colour].join(',')})`;
    context.fillRect(0, 0, width, height);
  };
  // The left half opaque red, the right half transparent.
  const halfRed = (context, width, height) => {
    context.fillStyle = 'rgb(255,0,0)';
    context.fillRect(0, 0, width / 2, height);
  };
  // A phone's portrait, 64 x 96 upright, its quadrants on whole 16-pixel
  // blocks so that JPEG's halved chroma does not smear them. Stored as the
  // orientation's inverse: the stored pixel (x, y) is shown at (u, v).
  const UprightWidth = 64, UprightHeight = 96;
  const shownAt = [
    null,
    (x, y) => [x, y], // 1: as stored
    (x, y, w) => [w - 1 - x, y], // 2: mirrored left to right
    (x, y, w, h) => [w - 1 - x, h - 1 - y], // 3: turned half round
    (x, y, w, h) => [x, h - 1 - y], // 4: mirrored top to bottom
    (x, y) => [y, x], // 5: mirrored along the main diagonal
    (x, y, w, h) => [h - 1 - y, x], // 6: turned a quarter clockwise
    (x, y, w, h) => [h - 1 - y, w - 1 - x], // 7: mirrored along the other diagonal
    (x, y, w) => [y, w - 1 - x], // 8: turned a quarter anticlockwise
  ];
  const stored = (orientation) => {
    const turned = orientation >= 5;
    const width = turned ? UprightHeight : UprightWidth, height = turned ? UprightWidth : UprightHeight;
    return canvasOf(width, height, (context) => {
      const image = context.createImageData(width, height);
      for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++) {
          const [u, v] = shownAt[orientation](x, y, width, height);
          const colour = colours[quadrants[(v >= UprightHeight / 2) * 2 + (u >= UprightWidth / 2)]];
          image.data.set([...colour, 255], (y * width + x) * 4);
        }
      context.putImageData(image, 0, 0);
    });
  };
  // An APP1 segment holding the orientation alone, right after the JPEG's SOI.
  const withOrientation = (jpeg, orientation) => {
    const tiff = [0x4d, 0x4d, 0, 0x2a, 0, 0, 0, 8, // big-endian, IFD0 at 8
      0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, // one entry: Orientation, a SHORT
      0, 0, 0, 0]; // no next IFD
    const payload = [0x45, 0x78, 0x69, 0x66, 0, 0, ...tiff]; // "Exif\0\0"
    const length = payload.length + 2;
    const out = new Uint8Array(jpeg.length + 2 + length);
    out.set(jpeg.subarray(0, 2));
    out.set([0xff, 0xe1, length >> 8, length & 0xff, ...payload], 2);
    out.set(jpeg.subarray(2), 4 + length);
    return out;
  };
  const fixtures = {};
  const add = (name, { type, bytes }) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    fixtures[name] = { type, base64: btoa(text) };
  };
  add('untagged.jpg', await encode(stored(1), 'image/jpeg'));
  for (let orientation = 1; orientation <= 8; orientation++) {
    const jpeg = await encode(stored(orientation), 'image/jpeg');
    add(`orientation-${orientation}.jpg`, { type: jpeg.type, bytes: withOrientation(jpeg.bytes, orientation) });
  }
  add('red.jpg', await encode(canvasOf(80, 60, fill('red')), 'image/jpeg'));
  add('half.png', await encode(canvasOf(64, 64, halfRed), 'image/png'));
  add('half.webp', await encode(canvasOf(64, 64, halfRed), 'image/webp'));
  add('red.png', await encode(canvasOf(48, 64, fill('red')), 'image/png'));
  add('green.jpg', await encode(canvasOf(96, 64, fill('green')), 'image/jpeg'));
  add('blue.webp', await encode(canvasOf(64, 64, fill('blue')), 'image/webp'));
  add('notes.png', { type: 'image/png', bytes: new TextEncoder().encode('not a picture at all\n') });
  return fixtures;
}

// ---- In the page ------------------------------------------------------------

// Runs in the page: counts the page's hand-overs to the program (`shown`:
// those that replace the sheet's pictures, a list's first or the built-in
// ones back; `handed`: every picture) and keeps the page's own lines. The
// glue replaces an export on its first call, so the count sits in front of
// whatever the property holds.
function watchPictures() {
  window.picturesShown = 0;
  window.picturesHanded = 0;
  window.pageLines = [];
  const count = (name, counts) => {
    let call = Module[name];
    const counted = (...args) => {
      const result = call(...args);
      counts();
      return result;
    };
    Object.defineProperty(Module, name, {
      configurable: true, get: () => counted, set: (replaced) => { call = replaced; },
    });
  };
  count('_ondrel_web_first_picture', () => { window.picturesShown++; window.picturesHanded++; });
  count('_ondrel_web_hand_over', () => { window.picturesHanded++; });
  count('_ondrel_web_pictures', () => { window.picturesShown++; });
  const warn = console.warn.bind(console);
  console.warn = (...args) => {
    window.pageLines.push(args.join(' '));
    warn(...args);
  };
}

// Runs in the page: drops the files on the canvas as a file manager would.
function dropFiles(files) {
  const transfer = new DataTransfer();
  for (const { name, type, base64 } of files)
    transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type }));
  document.getElementById('canvas').dispatchEvent(
    new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  return window.picturesShown;
}

// Runs in the page: from the clock given on, draws frames until the sheet
// has shown `count` pictures one after another, and names the colour of
// each as it comes. A picture stays its time (30 s unless set), then changes
// by chance each frame: the clock leaps that time (the motion takes a
// frame's step for a leap) and then goes on by frames. After each change
// the page is given the time to fill the entry the sheet has left, as the
// frames of a real second would.
async function watchSequence(startMs, count, colours, near, shown, pictureMs = 30000) {
  const FrameMs = 100;
  const Sampled = 3; // one pixel in so many is enough to tell a whole picture's colour
  const gl = document.getElementById('canvas').getContext('webgl');
  const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
  const rgba = new Uint8Array(width * height * 4);
  const names = Object.keys(colours);
  const seen = [];
  const refilled = async () => {
    const end = performance.now() + 10000;
    while (Module._ondrel_web_picture_wanted() && performance.now() < end)
      await new Promise((done) => setTimeout(done, 20));
  };
  let ms = startMs;
  for (; seen.length < count && ms < startMs + 3 * count * (pictureMs + 5000); ms += FrameMs) {
    Module._ondrel_test_clock(ms);
    Module._ondrel_test_frame();
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    const counts = names.map(() => 0);
    for (let i = 0; i < rgba.length; i += 4 * Sampled)
      names.forEach((name, k) => {
        const [r, g, b] = colours[name];
        counts[k] += Math.abs(rgba[i] - r) < near && Math.abs(rgba[i + 1] - g) < near &&
                     Math.abs(rgba[i + 2] - b) < near;
      });
    const best = counts.indexOf(Math.max(...counts));
    const name = counts[best] * Sampled > shown ? names[best] : 'none';
    if (seen[seen.length - 1] !== name) {
      seen.push(name);
      ms += pictureMs;
      await refilled();
    }
  }
  return { seen, ms };
}

// ---- In the test ------------------------------------------------------------

// Polls a function in the page (any engine) until it returns true.
async function waitInPage(page, fn, arg, timeout = 10000) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
    await sleep(50);
  }
}

// Drops the named fixtures and waits until the page has handed them over.
async function drop(page, fixtures, names) {
  const before = await page.evaluate(dropFiles, names.map((name) => ({ name, ...fixtures[name] })));
  await waitInPage(page, (n) => window.picturesShown > n, before);
}

// Of each colour: how many pixels of the frame are near it, where their
// centre is, and their median red channel.
function colourPatches(frame) {
  const patches = {};
  for (const [name, [r, g, b]] of Object.entries(Colours)) {
    let n = 0, x = 0, y = 0;
    const reds = [];
    for (let i = 0, p = 0; i < frame.rgb.length; i += 3, p++) {
      const near = (have, want) => Math.abs(have - want) < Near;
      if (near(frame.rgb[i], r) && near(frame.rgb[i + 1], g) && near(frame.rgb[i + 2], b)) {
        n++;
        x += p % frame.width;
        y += Math.floor(p / frame.width);
        reds.push(frame.rgb[i]);
      }
    }
    reds.sort((a, c) => a - c);
    patches[name] = { n, x: n ? x / n : 0, y: n ? y / n : 0, red: n ? reds[n >> 1] : 0 };
  }
  return patches;
}

// Which colour lies in which quadrant of the sheet, by the colours' centres:
// top left, top right, bottom left, bottom right.
function arrangement(patches) {
  const centre = [0, 0];
  for (const name of Quadrants) {
    assert.ok(patches[name].n > ShownQuadrant, `${name}: only ${patches[name].n} pixels`);
    centre[0] += patches[name].x / Quadrants.length;
    centre[1] += patches[name].y / Quadrants.length;
  }
  const placed = ['none', 'none', 'none', 'none'];
  for (const name of Quadrants)
    placed[(patches[name].y > centre[1]) * 2 + (patches[name].x > centre[0])] = name;
  return placed;
}

// Twelve solid colours, more than the table's nine entries, each told from
// every other by a channel at least 127 apart.
const Many = Object.fromEntries([
  [255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [255, 0, 255], [0, 255, 255],
  [255, 255, 255], [128, 0, 0], [0, 128, 0], [0, 0, 128], [128, 128, 0], [128, 0, 128],
].map((rgb) => [`many-${rgb.join('-')}`, rgb]));
const AdobeRed = 200; // stored; shown as sRGB's adobeRedInSrgb(200), about 233

// Runs in the page: whether the browser's storage keeps `count` of the page's pictures.
function keptIs(count) {
  return new Promise((done) => {
    const request = indexedDB.open('ondrel-pictures', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('pictures', { keyPath: 'key' });
    request.onsuccess = () => {
      const counting = request.result.transaction('pictures').objectStore('pictures').count();
      counting.onsuccess = () => { request.result.close(); done(counting.result === count); };
    };
    request.onerror = () => done(false);
  });
}

// Runs in the page: whether a frame drawn now shows that colour.
function showsColour({ rgb: [r, g, b], near, shown }) {
  Module._ondrel_test_frame();
  const gl = document.getElementById('canvas').getContext('webgl');
  const rgba = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
  gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  let n = 0;
  for (let i = 0; i < rgba.length; i += 4)
    n += Math.abs(rgba[i] - r) < near && Math.abs(rgba[i + 1] - g) < near && Math.abs(rgba[i + 2] - b) < near;
  return n > shown;
}

// Runs in the page: a frame at the clock given, then frames every 100 ms
// over the last second of the picture's time (no change may come there) and
// from its end on; the milliseconds after the first frame that the sheet's
// picture changed, or -1.
function changeAfter(startMs, seconds, colours, near, shown) {
  const gl = document.getElementById('canvas').getContext('webgl');
  const rgba = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
  const nameAt = (ms) => {
    Module._ondrel_test_clock(ms);
    Module._ondrel_test_frame();
    gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    for (const [name, [r, g, b]] of Object.entries(colours)) {
      let n = 0;
      for (let i = 0; i < rgba.length; i += 8)
        n += Math.abs(rgba[i] - r) < near && Math.abs(rgba[i + 1] - g) < near && Math.abs(rgba[i + 2] - b) < near;
      if (2 * n > shown) return name;
    }
    return 'none';
  };
  const first = nameAt(startMs);
  const end = startMs + seconds * 1000;
  for (let ms = end - 1000; ms < end + 30000; ms += ms >= end - 100 && ms < end ? 200 : 100)
    if (nameAt(ms) !== first) return ms - startMs;
  return -1;
}

let server, url, chromium, fixtures, folder;

before(async () => {
  ({ server, url } = await serve(Site));
  chromium = await launchBrowser();
  const page = await chromium.newPage();
  fixtures = await page.evaluate(makeFixtures, Quadrants, Colours);
  await page.close();
  assert.equal(fixtures['half.webp'].type, 'image/webp', 'Chromium encodes WebP');
  const file = (type, bytes) => ({ type, base64: Buffer.from(bytes).toString('base64') });
  for (const [name, rgb] of Object.entries(Many)) fixtures[`${name}.png`] = file('image/png', solidPng(40, 30, rgb));
  fixtures['adobe.png'] = file('image/png', solidPng(32, 32, [AdobeRed, 0, 0], adobeRgbProfile()));
  fixtures['untagged.png'] = file('image/png', solidPng(32, 32, [AdobeRed, 0, 0]));
  const avif = heifOf([255, 0, 255], true), heic = heifOf([255, 0, 255], false);
  assert.ok(avif && heic, 'libheif\'s heif-enc writes AVIF and HEIC (Debian\'s libheif-examples)');
  fixtures['magenta.avif'] = file('image/avif', avif);
  fixtures['magenta.heic'] = file('image/heic', heic);
  folder = mkdtempSync(join(tmpdir(), 'ondrel-web-pictures-'));
});

after(async () => {
  await chromium?.close();
  server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

for (const engine of Chosen) {
  describe(`your own pictures in ${engine}`, () => {
    let browser, page;
    let clock = 1000;
    // The test entry, started anew; the pictures the browser keeps stay.
    async function start(query = '') {
      if (page) await page.goto(`${url}?test${query}`);
      else page = await openTestPage(browser, url, Size);
      await waitForProgram(page);
      await page.evaluate(watchPictures);
      clock = 1000;
      await drawAt(page, 500);
    }
    before(async () => {
      browser = engine === 'chromium' ? chromium : await launchEngine(engine);
      await start();
    });
    after(async () => {
      await page?.close();
      if (browser !== chromium) await browser?.close();
    });

    // The frame after the files are dropped and handed over.
    async function frameOf(names) {
      await drop(page, fixtures, names);
      await setClock(page, (clock += 100));
      return pageFrame(page);
    }

    describe('a JPEG stands upright by its EXIF orientation, mirrors included', () => {
      for (const name of ['untagged.jpg', ...Array.from({ length: 8 }, (_, i) => `orientation-${i + 1}.jpg`)]) {
        test(name, async () => {
          assert.deepEqual(arrangement(colourPatches(await frameOf([name]))), Quadrants);
        });
      }
    });

    test('WebP is read, and keeps its transparency as PNG does; a JPEG gets the sheet\'s alpha', async () => {
      const jpeg = colourPatches(await frameOf(['red.jpg'])).red;
      const png = colourPatches(await frameOf(['half.png'])).red;
      const webp = colourPatches(await frameOf(['half.webp'])).red;
      assert.ok(jpeg.n > Shown, `${jpeg.n} red pixels of the JPEG`);
      // Over the black of space: 250 of 255 of the colour.
      assert.ok(jpeg.red <= 252, `the JPEG's red ${jpeg.red}: not the alpha of 250`);
      for (const [format, half] of [['PNG', png], ['WebP', webp]]) {
        const share = half.n / jpeg.n;
        assert.ok(share > 0.3 && share < 0.7, `${format}: ${(share * 100).toFixed(0)} % of the JPEG's red shown`);
        assert.ok(half.red >= 253, `${format}: red ${half.red}, not its own opaque 255`);
      }
    });

    test('a picture with an Adobe RGB profile shows its colours turned into sRGB', async () => {
      // The red channel's median over the picture's red pixels, with the
      // sheet's alpha of 250 over the black of space.
      const redOf = async (name) => {
        const frame = await frameOf([name]);
        const reds = [];
        for (let i = 0; i < frame.rgb.length; i += 3)
          if (frame.rgb[i] > 120 && frame.rgb[i + 1] < 40 && frame.rgb[i + 2] < 40) reds.push(frame.rgb[i]);
        assert.ok(reds.length > Shown, `${name}: ${reds.length} red pixels`);
        return reds.sort((x, y) => x - y)[reds.length >> 1];
      };
      const sheet = (value) => Math.round((value * 250) / 255);
      const tagged = await redOf('adobe.png'), untagged = await redOf('untagged.png');
      assert.ok(Math.abs(untagged - sheet(AdobeRed)) <= 4, `untagged: red ${untagged}, not ${sheet(AdobeRed)} as stored`);
      const converted = sheet(adobeRedInSrgb(AdobeRed));
      assert.ok(Math.abs(tagged - converted) <= 6, `Adobe RGB: red ${tagged}, not the ${converted} of sRGB`);
    });

    test('AVIF is read; HEIC where the engine reads it, else left out with its line', async () => {
      const magenta = (frame) => {
        let n = 0;
        for (let i = 0; i < frame.rgb.length; i += 3)
          n += frame.rgb[i] > 255 - Near && frame.rgb[i + 1] < Near && frame.rgb[i + 2] > 255 - Near;
        return n;
      };
      await frameOf(['red.png']);
      const avif = await frameOf(['magenta.avif']);
      assert.ok(magenta(avif) > Shown, `${magenta(avif)} magenta pixels of the AVIF`);

      const reads = await page.evaluate((base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        return createImageBitmap(new Blob([bytes], { type: 'image/heic' }))
          .then((bitmap) => { bitmap.close(); return true; }, () => false);
      }, fixtures['magenta.heic'].base64);
      await frameOf(['red.png']);
      await page.evaluate(() => { window.pageLines = []; });
      const heic = await frameOf(['magenta.heic']);
      if (reads) {
        assert.ok(magenta(heic) > Shown, `${magenta(heic)} magenta pixels of the HEIC`);
      } else {
        assert.ok(magenta(heic) < Shown && colourPatches(heic).red.n < Shown, 'not the built-in pictures');
        assert.deepEqual(await page.evaluate(() => window.pageLines),
                         ['ondrel: magenta.heic: not a picture this browser reads; left out',
                          'ondrel: none of your pictures could be shown']);
      }
    });

    test('pictures come in the order given; a file the browser cannot read is left out with a line', async () => {
      await page.evaluate(() => { window.pageLines = []; });
      await drop(page, fixtures, ['red.png', 'notes.png', 'green.jpg', 'blue.webp']);
      const solid = { red: Colours.red, green: Colours.green, blue: Colours.blue };
      const sequence = await page.evaluate(watchSequence, clock, 4, solid, Near, Shown);
      assert.deepEqual(sequence.seen, ['red', 'green', 'blue', 'red']);
      clock = sequence.ms;
      assert.equal((await page.evaluate(() => window.pageLines))[0],
                   'ondrel: notes.png: not a picture this browser reads; left out');

      // None the browser reads: the built-in pictures come back.
      const patches = colourPatches(await frameOf(['notes.png']));
      for (const colour of Object.keys(solid))
        assert.ok(patches[colour].n < Shown, `${patches[colour].n} ${colour} pixels: an own picture is still shown`);
      assert.deepEqual(await problemsOf(page), []);
    });

    test('more pictures than the table holds are all shown, in the order given, and again', async () => {
      const names = Object.keys(Many);
      await page.evaluate(() => { window.picturesHanded = 0; });
      await drop(page, fixtures, names.map((name) => `${name}.png`));
      const sequence = await page.evaluate(watchSequence, clock, names.length + 2, Many, Near, Shown);
      clock = sequence.ms;
      assert.deepEqual(sequence.seen, [...names, names[0], names[1]]);
      // One picture at a time in the page: never more handed over than the
      // table's nine and the changes seen.
      const handed = await page.evaluate(() => window.picturesHanded);
      assert.ok(handed <= 9 + names.length + 2, `${handed} pictures handed over`);
    });

    test('kept across a reload until "Forget my pictures"', async () => {
      await drop(page, fixtures, ['red.png', 'green.jpg']);
      await waitInPage(page, keptIs, 2);
      await start();
      // Handed over as the program starts, maybe before the test watches.
      await waitInPage(page, showsColour, { rgb: Colours.red, near: Near, shown: Shown });
      const solid = { red: Colours.red, green: Colours.green };
      const sequence = await page.evaluate(watchSequence, clock, 3, solid, Near, Shown);
      assert.deepEqual(sequence.seen, ['red', 'green', 'red']);
      clock = sequence.ms;

      // The panel's button forgets them: the built-in pictures at once, and nothing after a reload.
      await page.evaluate(() => {
        document.getElementById('own-pictures').click();
        document.getElementById('forget-pictures').click();
      });
      await waitInPage(page, keptIs, 0);
      await setClock(page, (clock += 100));
      let patches = colourPatches(await pageFrame(page));
      assert.ok(patches.red.n < Shown && patches.green.n < Shown, 'an own picture is still shown');
      await start();
      await sleep(500); // the kept list is read at once: none
      await setClock(page, (clock += 100));
      patches = colourPatches(await pageFrame(page));
      assert.ok(patches.red.n < Shown && patches.green.n < Shown, 'a forgotten picture came back');
      assert.equal(await page.evaluate(() => window.picturesShown), 0);
      assert.deepEqual(await problemsOf(page), []);
    });

    if (engine === 'chromium') {
      test('a picture dropped on the page, then one picked with the button, is on the sheet at once', async () => {
        let patches = colourPatches(await frameOf(['red.png']));
        assert.ok(patches.red.n > Shown, `${patches.red.n} red pixels after the drop`);

        const bluePath = join(folder, 'blue.webp');
        writeFileSync(bluePath, Buffer.from(fixtures['blue.webp'].base64, 'base64'));
        const before = await page.evaluate(() => window.picturesShown);
        const input = await page.$('#pictures-input');
        await input.uploadFile(bluePath);
        await waitInPage(page, (n) => window.picturesShown > n, before);
        await setClock(page, (clock += 100));
        patches = colourPatches(await pageFrame(page));
        assert.ok(patches.blue.n > Shown, `${patches.blue.n} blue pixels after the pick`);
        assert.ok(patches.red.n < Shown, 'the dropped picture is replaced');
        assert.deepEqual(await problemsOf(page), []);
      });

      test('a folder picked: its pictures, in its subfolders too, by their paths; other files passed over', async () => {
        const photos = join(folder, 'photos');
        const files = { '10.png': 'blue.webp', 'a/1.png': 'red.png', 'b/2.jpg': 'green.jpg', 'notes.txt': 'notes.png' };
        for (const [path, fixture] of Object.entries(files)) {
          mkdirSync(dirname(join(photos, path)), { recursive: true });
          writeFileSync(join(photos, path), Buffer.from(fixtures[fixture].base64, 'base64'));
        }
        await page.evaluate(() => { window.pageLines = []; });
        const before = await page.evaluate(() => window.picturesShown);
        await (await page.$('#pictures-folder')).uploadFile(photos);
        await waitInPage(page, (n) => window.picturesShown > n, before);
        const solid = { red: Colours.red, green: Colours.green, blue: Colours.blue };
        const sequence = await page.evaluate(watchSequence, clock, 4, solid, Near, Shown);
        clock = sequence.ms;
        assert.deepEqual(sequence.seen, ['blue', 'red', 'green', 'blue']);
        assert.deepEqual(await page.evaluate(() => window.pageLines), []);
      });

      test('?picture-time= and the panel\'s choice set how long a picture stays', async () => {
        const solid = { red: Colours.red, green: Colours.green };
        // Seconds from the first frame of a picture to the change.
        const changeOf = async (seconds) => {
          await drop(page, fixtures, ['red.png', 'green.jpg']);
          // Frames at one time until the table holds both and more.
          await setClock(page, (clock += 100));
          for (let i = 0; i < 3; i++) {
            await page.evaluate(() => Module._ondrel_test_frame());
            await waitInPage(page, () => !Module._ondrel_web_picture_wanted());
          }
          const ms = await page.evaluate(changeAfter, clock, seconds, solid, Near, Shown);
          clock += Math.max(ms, 0) + 100;
          return ms / 1000;
        };
        // A change comes after the time, by chance each frame: within 20 s of it.
        for (const [query, seconds] of [['&picture-time=5', 5], ['&picture-time=abc', 30]]) {
          await start(query);
          const took = await changeOf(seconds);
          assert.ok(took > seconds && took < seconds + 20, `${query}: the picture changed after ${took} s`);
        }
        await page.evaluate(() => {
          document.getElementById('own-pictures').click();
          const choice = document.getElementById('picture-time');
          choice.value = '10';
          choice.dispatchEvent(new Event('change'));
        });
        const took = await changeOf(10);
        assert.ok(took > 10 && took < 30, `the panel's 10 s: the picture changed after ${took} s`);
        // Out of range, or no number: refused, the time unchanged (as an
        // address's bad value is: the page's 30 then).
        const refused = await page.evaluate(() => [0, 0.5, 86401, -3, NaN, 'abc', null]
          .filter((value) => window.ondrelPictures.setPictureTime(value)));
        assert.deepEqual(refused, []);
        assert.deepEqual(await page.evaluate(() => [1, 86400].map((v) => window.ondrelPictures.setPictureTime(v))),
                         [true, true]);
        await page.evaluate(() => localStorage.clear());
        assert.deepEqual(await problemsOf(page), []);
      });

      test('a full storage keeps what fits and says how many it could not keep', async () => {
        const noisy = Array.from({ length: 5 }, (_, i) => `noise-${i}.png`);
        noisy.forEach((name, i) => {
          fixtures[name] = { type: 'image/png', base64: noisePng(300, 300, i + 1).toString('base64') };
        });
        // A storage of its own, whose quota nothing before has measured.
        const context = await chromium.createBrowserContext();
        try {
          const full = await context.newPage();
          await full.setViewport(Size);
          await full.goto(`${url}?test`, { waitUntil: 'load' });
          await waitForProgram(full);
          await full.evaluate(watchPictures);
          // Room for two or three of them beside the page's own files, which the
          // service worker keeps in the same storage.
          await full.evaluate(() => navigator.serviceWorker.ready);
          const usage = await full.evaluate(async () => (await navigator.storage.estimate()).usage);
          const cdp = await full.createCDPSession();
          await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(url).origin, quotaSize: usage + 700 * 1024 });
          await drop(full, fixtures, noisy);
          await waitInPage(full, () => window.pageLines.some((line) => / could not be kept/.test(line)), undefined, 30000);
          const line = (await full.evaluate(() => window.pageLines)).find((l) => / could not be kept/.test(l));
          const notKept = Number(line.match(/ondrel: (\d+) of your pictures could not be kept/)[1]);
          assert.ok(notKept >= 1 && notKept < noisy.length, line);
          await waitInPage(full, keptIs, noisy.length - notKept);
          // All of them shown meanwhile.
          assert.match(await full.evaluate(() => document.getElementById('pictures-count').textContent), /^5 pictures/);
        } finally {
          await context.close();
        }
      });
    }
  });
}
