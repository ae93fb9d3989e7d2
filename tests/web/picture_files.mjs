// Picture files the page's tests make in Node, byte by byte where no browser
// writes them: a PNG with an embedded colour profile (an Adobe RGB (1998)
// one, written here as an ICC version 2 display profile of its primaries,
// white point and gamma), and AVIF and HEIC files written by libheif's
// encoder (Debian's heif-enc) from a PNG.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const CrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// A width x height PNG of one RGB colour, 8 bits a channel; with `profile`
// (ICC bytes) an iCCP chunk says what its colours mean.
export function solidPng(width, height, rgb, profile = null) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB, deflate, no filter method, not interlaced
  const row = Buffer.alloc(1 + width * 3); // filter byte 0, then the pixels
  for (let x = 0; x < width; x++) row.set(rgb, 1 + x * 3);
  const chunks = [chunk('IHDR', header)];
  if (profile)
    chunks.push(chunk('iCCP', Buffer.concat([Buffer.from('Adobe RGB\0\0', 'latin1'), deflateSync(profile)])));
  chunks.push(chunk('IDAT', deflateSync(Buffer.concat(Array(height).fill(row)))), chunk('IEND', Buffer.alloc(0)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), ...chunks]);
}

// Adobe RGB (1998) as an ICC v2 RGB display profile: its primaries adapted
// to the profile connection space's D50 (Bradford), gamma 563/256.
export function adobeRgbProfile() {
  const fixed = (value) => Math.round(value * 65536) | 0; // s15Fixed16Number
  const xyz = (x, y, z) => {
    const tag = Buffer.alloc(20);
    tag.write('XYZ ', 0, 'latin1');
    [x, y, z].forEach((v, i) => tag.writeInt32BE(fixed(v), 8 + 4 * i));
    return tag;
  };
  const text = (type, words) => {
    if (type === 'text') return Buffer.concat([Buffer.from('text\0\0\0\0', 'latin1'), Buffer.from(`${words}\0`, 'latin1')]);
    // textDescriptionType: the ASCII words, no Unicode or ScriptCode ones.
    const ascii = Buffer.from(`${words}\0`, 'latin1');
    const tag = Buffer.alloc(12 + ascii.length + 8 + 3 + 67);
    tag.write('desc', 0, 'latin1');
    tag.writeUInt32BE(ascii.length, 8);
    ascii.copy(tag, 12);
    return tag;
  };
  const gamma = Buffer.alloc(14);
  gamma.write('curv', 0, 'latin1');
  gamma.writeUInt32BE(1, 8);
  gamma.writeUInt16BE(0x0233, 12); // 2.19921875 as u8Fixed8Number
  const tags = [
    ['desc', text('desc', 'Adobe RGB (1998) as written by the page tests')],
    ['cprt', text('text', 'No copyright, test data')],
    ['wtpt', xyz(0.9642, 1.0, 0.8249)],
    ['rXYZ', xyz(0.60974, 0.31111, 0.01947)],
    ['gXYZ', xyz(0.20528, 0.62567, 0.06087)],
    ['bXYZ', xyz(0.14919, 0.06322, 0.74457)],
    ['rTRC', gamma], ['gTRC', gamma], ['bTRC', gamma],
  ];
  const tableBytes = 4 + 12 * tags.length;
  let at = 128 + tableBytes;
  const table = Buffer.alloc(tableBytes);
  table.writeUInt32BE(tags.length, 0);
  const data = [];
  tags.forEach(([signature, bytes], i) => {
    const padded = Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);
    table.write(signature, 4 + 12 * i, 'latin1');
    table.writeUInt32BE(at, 8 + 12 * i);
    table.writeUInt32BE(bytes.length, 12 + 12 * i);
    data.push(padded);
    at += padded.length;
  });
  const header = Buffer.alloc(128);
  header.writeUInt32BE(at, 0);
  header.writeUInt32BE(0x02100000, 8); // version 2.1
  header.write('mntrRGB XYZ ', 12, 'latin1');
  header.writeUInt16BE(2026, 24); // the date: any
  header.writeUInt16BE(1, 26);
  header.writeUInt16BE(1, 28);
  header.write('acsp', 36, 'latin1');
  [0.9642, 1.0, 0.8249].forEach((v, i) => header.writeInt32BE(fixed(v), 68 + 4 * i)); // D50
  return Buffer.concat([header, table, ...data]);
}

// The sRGB value an Adobe RGB (1998) red of `red` (of 255) shows as: its
// linear light through Adobe RGB's red primary, which sRGB's red alone
// reproduces by 1.3982 times as much.
export function adobeRedInSrgb(red) {
  const linear = 1.3982 * (red / 255) ** (563 / 256);
  const encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * linear ** (1 / 2.4) - 0.055;
  return Math.round(Math.min(1, encoded) * 255);
}

// A solid picture encoded by libheif as AVIF (`avif`) or HEIC; null where
// heif-enc or its encoder is not installed.
export function heifOf(rgb, avif) {
  const folder = mkdtempSync(join(tmpdir(), 'ondrel-heif-'));
  try {
    const png = join(folder, 'in.png');
    const out = join(folder, avif ? 'out.avif' : 'out.heic');
    writeFileSync(png, solidPng(64, 64, rgb));
    execFileSync('heif-enc', [...(avif ? ['-A'] : []), '-q', '90', '-o', out, png], { stdio: 'ignore' });
    return readFileSync(out);
  } catch {
    return null;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A width x height PNG of seeded noise, which no compression makes smaller.
export function noisePng(width, height, seed) {
  let state = seed >>> 0 || 1;
  const png = solidPng(width, height, [0, 0, 0]);
  const rows = Buffer.alloc(height * (1 + width * 3));
  for (let i = 0; i < rows.length; i++) {
    state ^= state << 13; state ^= state >>> 17; state ^= state << 5; // xorshift32
    rows[i] = i % (1 + width * 3) === 0 ? 0 : state & 0xff;
  }
  const signatureAndHeader = png.subarray(0, 8 + 25);
  return Buffer.concat([signatureAndHeader, chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}
