// The visitor's own pictures on the page: a PNG dropped on the page, and one
// picked with the page's button, each replaces the sheet's pictures at the
// next frame, decoded by the program from the page's virtual file system.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

import { closePages, launchBrowser } from './browser.mjs';
import { drawAt, openTestPage, setClock } from './page.mjs';
import { pageFrame } from './pictures.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Site = process.env.ONDREL_SITE || join(Root, 'build-web/site');

// A w x h PNG of one colour, 8-bit RGB, written here.
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4), crc = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
function plainPng(w, h, [r, g, b]) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + w * 3);
  for (let x = 0; x < w; x++) row.set([r, g, b], 1 + x * 3);
  const rows = Buffer.concat(Array.from({ length: h }, () => row));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// Pixels of the frame in one pure colour (the picture's, at the sheet's alpha of 250).
function countColour(frame, [r, g, b]) {
  let n = 0;
  for (let i = 0; i < frame.rgb.length; i += 3) {
    const near = (have, want) => Math.abs(have - want) < 40;
    n += near(frame.rgb[i], r) && near(frame.rgb[i + 1], g) && near(frame.rgb[i + 2], b);
  }
  return n;
}

const Green = [0, 255, 0], Blue = [0, 0, 255];
const Shown = 20000; // of the 640 x 480 pixels: the sheet covers far more

let browser, server, url, folder;

before(async () => {
  ({ server, url } = await serve(Site));
  browser = await launchBrowser();
  folder = mkdtempSync(join(tmpdir(), 'ondrel-web-pictures-'));
});

afterEach(() => closePages(browser));
after(async () => {
  await browser?.close();
  server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// Waits until the page has written the pictures and told the program.
async function waitForDropped(page, count) {
  await page.waitForFunction((n) => Module.FS.analyzePath('/dropped').exists &&
      Module.FS.readdir('/dropped').length === n + 2, { timeout: 10000, polling: 50 }, count);
}

describe('your own pictures', () => {
  test('a picture dropped on the page, then one picked with the button, is on the sheet at once', async () => {
    const page = await openTestPage(browser, url, { width: 640, height: 480 });
    await drawAt(page, 500);
    await setClock(page, 1000);
    let frame = await pageFrame(page);
    assert.ok(countColour(frame, Green) < Shown, 'green before any picture is dropped');

    const green = plainPng(200, 150, Green).toString('base64');
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], 'green.png', { type: 'image/png' }));
      document.getElementById('canvas').dispatchEvent(
        new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, green);
    await waitForDropped(page, 1);
    await setClock(page, 1100);
    frame = await pageFrame(page);
    assert.ok(countColour(frame, Green) > Shown, `${countColour(frame, Green)} green pixels after the drop`);

    const bluePath = join(folder, 'blue.png');
    writeFileSync(bluePath, plainPng(64, 64, Blue));
    const input = await page.$('#pictures-input');
    await input.uploadFile(bluePath);
    await page.waitForFunction(() => Module.FS.readdir('/dropped').some((name) => name.endsWith('blue.png')),
      { timeout: 10000, polling: 50 });
    await setClock(page, 1200);
    frame = await pageFrame(page);
    assert.ok(countColour(frame, Blue) > Shown, `${countColour(frame, Blue)} blue pixels after the pick`);
    assert.ok(countColour(frame, Green) < Shown, 'the dropped picture is replaced');
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
