// The page on a phone, in Chromium's phone emulation (390 x 844 CSS pixels
// at a device pixel ratio of 3, portrait and landscape, multi-touch through
// the DevTools protocol): a finger's drag turns the world as the mouse's
// does, a pinch brings it closer or sends it away, a tap shows the controls
// and each button does what its key does, under its name and a drawn icon;
// a touch screen gets the page's hint; the page never scrolls or zooms;
// and the overlay's text is as large in CSS pixels as on a ratio-1 desktop.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { closePages, keepProblems, launchBrowser, waitForProgram } from './browser.mjs';
import { drawAt, Event, openTestPage, setClock, takeEvents } from './page.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');
const Ratio = 3;
const Portrait = { width: 390, height: 844 }, Landscape = { width: 844, height: 390 };
const MinTarget = 44; // CSS pixels a finger can hit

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

// The test entry on an emulated phone with five touch points.
async function openPhone(size) {
  const page = await browser.newPage();
  keepProblems(page);
  await page.emulate({
    viewport: { ...size, deviceScaleFactor: Ratio, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
  });
  page.cdp = await page.createCDPSession();
  await page.cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.goto(`${url}?test`, { waitUntil: 'load' });
  await waitForProgram(page);
  return page;
}

// Fingers as [[x, y], ...] per step: the first step puts them down, the
// last lifts them.
async function touchPath(page, steps) {
  const points = (step) => step.map(([x, y], id) => ({ x, y, id }));
  await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(steps[0]) });
  for (const step of steps.slice(1)) await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(step) });
  await inputDelivered(page);
}
async function lift(page) {
  await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await inputDelivered(page);
}
// Chromium hands a finger's moves to the page with its next animation frames.
async function inputDelivered(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function stillInPlace(page) {
  return page.evaluate(() => ({
    scroll: [scrollX, scrollY, document.documentElement.scrollTop],
    zoom: visualViewport.scale,
    offset: [visualViewport.offsetLeft, visualViewport.offsetTop],
  }));
}
const InPlace = { scroll: [0, 0, 0], zoom: 1, offset: [0, 0] };

// The frame drawn now, as a digest made in the page: at three device pixels
// to the CSS pixel a whole frame is slow to carry out of the browser.
async function frameDigest(page) {
  return page.evaluate(() => {
    Module._ondrel_test_frame();
    const gl = canvas.getContext('webgl');
    const pixels = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
    gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    const words = new Uint32Array(pixels.buffer);
    let hash = 2166136261;
    for (let i = 0; i < words.length; i++) hash = Math.imul(hash ^ words[i], 16777619);
    return hash >>> 0;
  });
}
// The test entry's frame states (page.mjs) with the frame as a digest.
async function digestOfState(page, keys, act = null) {
  await drawAt(page, 500);
  await setClock(page, 1000);
  for (const key of keys) await page.keyboard.press(key);
  if (act) await act(page);
  await setClock(page, 1500);
  return frameDigest(page);
}

for (const [orientation, size] of [['portrait', Portrait], ['landscape', Landscape]]) {
  describe(`a phone in ${orientation}`, () => {
    test('the program\'s window is the page in CSS pixels, the canvas in device pixels', async () => {
      const page = await openPhone(size);
      await drawAt(page, 500);
      assert.deepEqual((await takeEvents(page)).filter(([kind]) => kind === Event.reshape),
                       [[Event.reshape, size.width, size.height, 0, 0]]);
      assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]),
                       [size.width * Ratio, size.height * Ratio]);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('one finger\'s drag turns the world exactly as the mouse\'s drag does', async () => {
      const cx = size.width / 2, cy = size.height / 2;
      const path = [[cx, cy], [cx + 20, cy + 10], [cx + 60, cy + 40]];
      const page = await openPhone(size);
      const touched = await digestOfState(page, '', async () => {
        await takeEvents(page);
        await touchPath(page, path.map((p) => [p]));
      });
      assert.deepEqual(await takeEvents(page), [
        [Event.mouse, 0, 0, cx, cy], [Event.motion, cx + 20, cy + 10, 0, 0], [Event.motion, cx + 60, cy + 40, 0, 0],
      ]);
      assert.deepEqual(await stillInPlace(page), InPlace);
      await lift(page);
      assert.deepEqual(await takeEvents(page), [[Event.mouse, 0, 1, cx + 60, cy + 40]]);
      await page.close();

      const mousePage = await openPhone(size);
      const moused = await digestOfState(mousePage, '', async () => {
        await mousePage.mouse.move(...path[0]);
        await mousePage.mouse.down();
        for (const p of path.slice(1)) await mousePage.mouse.move(...p);
      });
      await mousePage.close();
      const plainPage = await openPhone(size);
      const plain = await digestOfState(plainPage, '');
      await plainPage.close();
      assert.equal(touched, moused, 'the drags\' frames differ');
      assert.notEqual(touched, plain, 'the world did not turn');
    });

    test('two fingers apart bring the world closer, together send it away', async () => {
      const page = await openPhone(size);
      const cx = size.width / 2, cy = size.height / 2;
      const pinch = async (from, to) => {
        const steps = [];
        for (let d = from; from < to ? d <= to : d >= to; d += (to - from) / 8) steps.push([[cx - d, cy], [cx + d, cy]]);
        await takeEvents(page);
        await touchPath(page, steps);
        await lift(page);
        return (await takeEvents(page)).map(([kind, code]) => [kind, code]);
      };
      const apart = await pinch(40, 120);
      assert.ok(apart.length >= 3, `${apart.length} keys for fingers three times as far apart`);
      assert.deepEqual(apart, apart.map(() => [Event.keyboard, '{'.charCodeAt(0)]));
      const together = await pinch(120, 40);
      assert.deepEqual(together, apart.map(() => [Event.keyboard, '}'.charCodeAt(0)]));
      assert.deepEqual(await stillInPlace(page), InPlace);
      assert.equal(await page.evaluate(() => controls.classList.contains('shown')), false, 'a pinch is no tap');

      // Two fingers landing on one point: nothing while they are within a
      // finger's slop of each other, then the pinch from where they parted.
      const move = (d) => page.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
        touchPoints: [{ x: cx - d, y: cy, id: 0 }, { x: cx + d, y: cy, id: 1 }] });
      await takeEvents(page);
      await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
        touchPoints: [{ x: cx, y: cy, id: 0 }, { x: cx, y: cy, id: 1 }] });
      for (const d of [0, 0, 2, 4]) await move(d);
      await inputDelivered(page);
      assert.deepEqual(await takeEvents(page), [], 'fingers on one point sent keys');
      for (const d of [20, 40, 60]) await move(d);
      await lift(page);
      const parted = (await takeEvents(page)).map(([kind, code]) => [kind, code]);
      assert.ok(parted.length >= 3, `${parted.length} keys for fingers from 40 to 120 apart`);
      assert.deepEqual(parted, parted.map(() => [Event.keyboard, '{'.charCodeAt(0)]));
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('every control shows its name and an icon the page draws, and the bar leaves the centre clear', async () => {
      const page = await openPhone(size);
      assert.equal(await page.evaluate(() => !document.getElementById('touch-line').hidden), true, 'no touch hint');
      await touchPath(page, [[[size.width / 2, size.height / 4]]]);
      await lift(page);
      assert.equal(await page.evaluate(() => document.getElementById('touch-line').hidden), true,
                   'the touch hint stays after a tap');
      await page.waitForFunction(() => getComputedStyle(controls).opacity === '1', { timeout: 10000 });
      const shown = await page.evaluate(async () => {
        // Each icon drawn on its own as an image, with the page's colours and
        // lines, in a 24 x 24 canvas: how many pixels it covers.
        async function covered(svg) {
          const copy = svg.cloneNode(true);
          const style = getComputedStyle(svg);
          copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
          copy.setAttribute('width', 24);
          copy.setAttribute('height', 24);
          for (const [name, value] of [['stroke', '#fff'], ['fill', style.fill === 'none' ? 'none' : '#fff'],
                                       ['stroke-width', style.strokeWidth]])
            copy.setAttribute(name, value);
          const image = new Image();
          image.src = 'data:image/svg+xml,' + encodeURIComponent(new XMLSerializer().serializeToString(copy));
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = canvas.height = 24;
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          const pixels = context.getImageData(0, 0, 24, 24).data;
          let count = 0;
          for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 128) count++;
          return count;
        }
        const bar = controls.getBoundingClientRect();
        const items = [...controls.children].filter((c) => (c.matches('button') || c.matches('.pair')) && !c.hidden);
        return {
          barTop: bar.top,
          items: await Promise.all(items.map(async (item) => {
            const name = item.querySelector(':scope > span');
            const box = item.getBoundingClientRect(), nameBox = name.getBoundingClientRect();
            const svgs = [...item.querySelectorAll('svg')];
            return {
              name: name.textContent,
              nameShown: nameBox.width > 0 && nameBox.height >= 8 && getComputedStyle(name).visibility === 'visible' &&
                         nameBox.left >= box.left && nameBox.right <= box.right && nameBox.bottom <= box.bottom,
              buttons: item.querySelectorAll('button').length || 1,
              icons: await Promise.all(svgs.map(async (svg) => ({
                text: svg.querySelectorAll('text').length, covered: await covered(svg) }))),
            };
          })),
        };
      });
      assert.ok(shown.items.length >= 19, `${shown.items.length} controls`);
      for (const { name, nameShown, buttons, icons } of shown.items) {
        assert.match(name, /^\w[\w ]{1,9}$/, `a control's name: "${name}"`);
        assert.ok(nameShown, `${name}: its name is not shown`);
        assert.equal(icons.length, buttons, `${name}: an icon per button`);
        for (const icon of icons) {
          assert.equal(icon.text, 0, `${name}: an icon with text`);
          assert.ok(icon.covered >= 12, `${name}: its icon draws ${icon.covered} pixels`);
        }
      }
      assert.ok(shown.barTop > size.height / 2, `the bar reaches up to ${shown.barTop} of ${size.height}`);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  });
}

describe('the controls', () => {
  test('a tap shows them, touch-sized and named; each button presses its key', async () => {
    const page = await openPhone(Portrait);
    await drawAt(page, 500);
    assert.equal(await page.evaluate(() => controls.classList.contains('shown')), false, 'shown before a tap');
    await takeEvents(page);
    await touchPath(page, [[[200, 300]]]);
    await lift(page);
    assert.equal(await page.evaluate(() => controls.classList.contains('shown')), true, 'a tap did not show them');
    assert.deepEqual(await takeEvents(page), [], 'a tap reached the program');

    const buttons = await page.evaluate(() => [...controls.querySelectorAll('button')].filter((b) => !b.hidden)
      .map((b) => {
        const box = b.getBoundingClientRect();
        return { label: b.getAttribute('aria-label'), key: b.dataset.key, special: b.dataset.special,
                 box: [box.x, box.y, box.width, box.height] };
      }));
    assert.ok(buttons.length >= 20, `${buttons.length} buttons`);
    for (const { label, key, special, box } of buttons) {
      assert.ok(label, 'a button without a name');
      assert.ok(box[2] >= MinTarget && box[3] >= MinTarget, `${label}: ${box[2]} x ${box[3]} CSS pixels`);
      assert.ok(box[1] + box[3] <= Portrait.height && box[0] >= 0 && box[0] + box[2] <= Portrait.width,
                `${label} is off the screen`);
      if (!key && !special) continue; // full screen: the browser's
      await page.touchscreen.tap(box[0] + box[2] / 2, box[1] + box[3] / 2);
      const expected = key ? [Event.keyboard, key.charCodeAt(0)] : [Event.special, Number(special)];
      assert.deepEqual((await takeEvents(page)).map(([kind, code]) => [kind, code]), [expected], label);
    }
    assert.deepEqual(await stillInPlace(page), InPlace);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a button does what its key does: the same frame', async () => {
    const pressButton = async (page) => {
      await touchPath(page, [[[200, 300]]]);
      await lift(page);
      const box = await page.evaluate(() => {
        const b = document.querySelector('#controls [data-key="u"]').getBoundingClientRect();
        return [b.x + b.width / 2, b.y + b.height / 2];
      });
      await page.touchscreen.tap(...box);
    };
    const digests = [];
    for (const [keys, act] of [['', pressButton], ['u', null], ['', null]]) {
      const page = await openPhone(Portrait);
      digests.push(await digestOfState(page, keys, act));
      await page.close();
    }
    assert.equal(digests[0], digests[1], 'the button\'s frame is not the key\'s');
    assert.notEqual(digests[0], digests[2], 'the button changed nothing');
  });

  test('on a desktop they stay hidden until the mouse moves, then hide again; Tab reaches them', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(url, { waitUntil: 'load' });
    await waitForProgram(page);
    const shown = () => page.evaluate(() => controls.classList.contains('shown'));
    assert.equal(await shown(), false);
    await page.mouse.move(500, 300);
    await page.mouse.move(510, 310);
    assert.equal(await shown(), true, 'a mouse move did not show them');
    await page.waitForFunction(() => !controls.classList.contains('shown'), { timeout: 10000 });
    assert.equal(await page.evaluate(() => document.getElementById('touch-line').hidden), true,
                 'a touch hint with no touch screen');
    // Tab moves the focus to the first button.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Help');
    assert.equal(await shown(), true, 'Tab did not show them');
    // The full-screen button asks the browser, and asks it to leave again.
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 });
    await page.close();
  });
});

describe('the overlay on a dense screen', () => {
  // The rows of the top line's text, counted in CSS pixels, read in the page.
  async function textHeight(page, ratio) {
    await digestOfState(page, 'u'); // its message, no stars
    const rows = await page.evaluate((rows) => {
      const gl = canvas.getContext('webgl');
      const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
      const pixels = new Uint8Array(width * rows * 4);
      gl.readPixels(0, height - rows, width, rows, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      const lit = [];
      for (let row = 0; row < rows; row++)
        for (let x = 0; x < width; x++) {
          const i = (row * width + x) * 4;
          if (pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200) {
            lit.push(row);
            break;
          }
        }
      return lit;
    }, 40 * ratio);
    assert.ok(rows.length > 0, 'no text in the top line');
    return (Math.max(...rows) - Math.min(...rows) + 1) / ratio;
  }

  test('the text is at least as tall in CSS pixels at ratio 3 as at ratio 1', async () => {
    const desktop = await openTestPage(browser, url, { width: 640, height: 480 });
    const onDesktop = await textHeight(desktop, 1);
    await desktop.close();
    const phone = await openPhone(Portrait);
    const onPhone = await textHeight(phone, Ratio);
    await phone.close();
    assert.ok(onPhone >= onDesktop, `${onPhone} CSS pixels on the phone, ${onDesktop} on the desktop`);
  });
});

