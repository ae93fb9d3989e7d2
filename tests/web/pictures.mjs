// Frames as pictures: the desktop program's frames (PPM files written by the
// GL layer's frame renderer on fixed-function GL), the page's frames read
// back from its canvas, and how they are compared.
//
// Tolerance: the GL layer's own (tests/fixedgl), for the same reasons, with
// one widening for the browser's multisampling:
// - Away from the stars a pixel differs when a channel differs by more than
//   16 of 255, and at most 0.1 % of the pixels may differ: the pipelines
//   interpolate and round a little differently.
// - Multisampled edges differ by design: the browser's renderer (SwiftShader)
//   places its four samples elsewhere than Mesa's, so a pixel on the edge of
//   the untextured sheet gets another share of orange (measured: 0.17 % of
//   the pixels off by more than 16, all on the sheet's outline). A pixel
//   therefore matches when each channel lies within 16 of the range the other
//   frame has in the pixel's 3 x 3 neighbourhood; checked both ways, so a
//   missing or extra line, glyph or colour still counts in full.
// - The overlay's top line (the message and the frame-rate readout) is held
//   to the same 0.1 %, of its own pixels: a single wrong character there is
//   some 50 pixels, too few to show against the whole frame.
// - The stars are compared by their light: the desktop's software renderer
//   draws square points where the page draws round, smoothed ones. Pixels
//   within StarReach of a desktop star are left out of the pixel comparison;
//   there the light above the desktop's starless twin (its brightest in the
//   3 x 3 neighbourhood, so the lines of the wireframe, multisampled their
//   own way, add none), summed over 32 x 32 blocks, may be elsewhere for at
//   most 20 % of the whole.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

export const ChannelTolerance = 16;
export const DifferingShareLimit = 0.001;
export const StarBlock = 32;
export const TopLine = 32; // rows from the top: the message and the frame rate
export const LightTolerance = 0.2;
const StarReach = 3; // a round point of size 2, a row lower, stays within it

// { width, height, rgb }: rows top first, 3 bytes a pixel.
export function readPpm(path) {
  const data = readFileSync(path);
  const header = data.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${path}: not a binary PPM with 255 levels`);
  const width = Number(header[1]), height = Number(header[2]);
  const rgb = data.subarray(header[0].length, header[0].length + width * height * 3);
  if (rgb.length !== width * height * 3) throw new Error(`${path}: short`);
  return { width, height, rgb };
}

// In the page: draws one frame through the test entry and reads the canvas
// back, rows top first, as base64 RGB. Runs inside the browser.
function drawAndRead() {
  Module._ondrel_test_frame();
  const gl = document.getElementById('canvas').getContext('webgl');
  const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
  const rgba = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  let text = '';
  const row = new Uint8Array(width * 3);
  for (let y = height - 1; y >= 0; y--) {
    for (let x = 0; x < width; x++)
      for (let c = 0; c < 3; c++) row[x * 3 + c] = rgba[(y * width + x) * 4 + c];
    for (let i = 0; i < row.length; i += 0x8000)
      text += String.fromCharCode.apply(null, row.subarray(i, i + 0x8000));
  }
  return { width, height, rgb: btoa(text) };
}

export async function pageFrame(page) {
  const frame = await page.evaluate(drawAndRead);
  return { width: frame.width, height: frame.height, rgb: Buffer.from(frame.rgb, 'base64') };
}

function anyChannelDiffers(a, b, i) {
  return a.rgb[i * 3] !== b.rgb[i * 3] || a.rgb[i * 3 + 1] !== b.rgb[i * 3 + 1] ||
         a.rgb[i * 3 + 2] !== b.rgb[i * 3 + 2];
}

// Where the desktop's stars are (its frame against its starless twin), widened by StarReach.
export function starMask(withStars, starless) {
  const { width, height } = withStars;
  const lit = new Uint8Array(width * height);
  for (let i = 0; i < width * height; i++) lit[i] = anyChannelDiffers(withStars, starless, i);
  const mask = new Uint8Array(width * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      if (!lit[y * width + x]) continue;
      for (let dy = -StarReach; dy <= StarReach; dy++)
        for (let dx = -StarReach; dx <= StarReach; dx++) {
          const u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < width && v < height) mask[v * width + u] = 1;
        }
    }
  return mask;
}

function differsFromNeighbourhood(a, b, x, y) {
  for (let c = 0; c < 3; c++) {
    let low = 255, high = 0;
    for (let v = Math.max(0, y - 1); v <= Math.min(b.height - 1, y + 1); v++)
      for (let u = Math.max(0, x - 1); u <= Math.min(b.width - 1, x + 1); u++) {
        const value = b.rgb[(v * b.width + u) * 3 + c];
        if (value < low) low = value;
        if (value > high) high = value;
      }
    const value = a.rgb[(y * a.width + x) * 3 + c];
    if (value < low - ChannelTolerance || value > high + ChannelTolerance) return true;
  }
  return false;
}

// The share of the region's pixels (the whole picture by default) outside
// the mask that differ, either way, beyond the tolerance.
export function differingShare(a, b, mask = null, region = null) {
  const { x0, y0, x1, y1 } = region || { x0: 0, y0: 0, x1: a.width, y1: a.height };
  let differing = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      if (mask && mask[y * a.width + x]) continue;
      if (differsFromNeighbourhood(a, b, x, y) || differsFromNeighbourhood(b, a, x, y)) differing++;
    }
  return differing / ((x1 - x0) * (y1 - y0));
}

// Each channel's brightest in the pixel's 3 x 3 neighbourhood.
export function neighbourhoodMax(picture) {
  const { width, height } = picture;
  const rgb = Buffer.alloc(picture.rgb.length);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      for (let c = 0; c < 3; c++) {
        let high = 0;
        for (let v = Math.max(0, y - 1); v <= Math.min(height - 1, y + 1); v++)
          for (let u = Math.max(0, x - 1); u <= Math.min(width - 1, x + 1); u++)
            high = Math.max(high, picture.rgb[(v * width + u) * 3 + c]);
        rgb[(y * width + x) * 3 + c] = high;
      }
  return { width, height, rgb };
}

// The light of a picture, or the light it adds over another, per block;
// only inside the mask when one is given.
export function blockLight(picture, under = null, mask = null) {
  const columns = Math.ceil(picture.width / StarBlock), rows = Math.ceil(picture.height / StarBlock);
  const blocks = new Float64Array(columns * rows);
  for (let y = 0; y < picture.height; y++)
    for (let x = 0; x < picture.width; x++) {
      if (mask && !mask[y * picture.width + x]) continue;
      for (let c = 0; c < 3; c++) {
        const i = (y * picture.width + x) * 3 + c;
        const added = picture.rgb[i] - (under ? under.rgb[i] : 0);
        if (added > 0) blocks[Math.floor(y / StarBlock) * columns + Math.floor(x / StarBlock)] += added;
      }
    }
  return blocks;
}

// Light in the wrong place as a share of all the light.
export function lightMismatch(a, b) {
  let difference = 0, total = 0;
  for (let i = 0; i < a.length; i++) {
    difference += Math.abs(a[i] - b[i]);
    total += a[i] + b[i];
  }
  return total === 0 ? 0 : difference / total;
}

// The frame states the desktop frames were drawn for, read from the
// renderer's own table so both sides stay one list.
export function readFrameStates(headerPath) {
  const text = readFileSync(headerPath, 'utf8');
  const row = /\{"(\w+)",\s*"([^"]*)",\s*(\d+),\s*(true|false),\s*(true|false),\s*(true|false)\}/g;
  return [...text.matchAll(row)].map((m) => ({
    name: m[1], keys: m[2], specialKey: Number(m[3]), trails: m[4] === 'true',
    withPictures: m[5] === 'true', sheetAsPoints: m[6] === 'true',
  }));
}

// The page's frame against the desktop's frame of the same state and its starless twin.
export function compareWithDesktop(name, frame, desktop, starless, sheetAsPoints) {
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

