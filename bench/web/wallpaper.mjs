// The page as a desktop's wallpaper, opened from the disk as its hosts open
// it, against the WebGL page that only clears (clear.html, from the disk
// too), at a monitor's size in headless Chromium (both hosts run Chromium):
// running, and paused as Wallpaper Engine pauses it (setPaused(true)). For
// each: the frames a second, the main thread's milliseconds a frame in the
// display callback, the main thread's busy share (the tasks' time, Chromium's
// own count) and the CPU the whole browser takes (every process of it, the
// GPU process's software renderer included), the pages alternated for some rounds.
//   node bench/web/wallpaper.mjs [--seconds 4] [--rounds 2] [--size 1920x1080]
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { launchBrowser, openPage } from '../../tests/web/browser.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Warmup = 2000;
const TicksPerSecond = 100; // /proc's clock ticks (USER_HZ)

const { values } = parseArgs({
  options: {
    seconds: { type: 'string', default: '4' },
    rounds: { type: 'string', default: '2' },
    size: { type: 'string', default: '1920x1080' },
  },
});
const seconds = Number(values.seconds), rounds = Number(values.rounds);
const [width, height] = values.size.split('x').map(Number);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The CPU seconds of a process and all its descendants, from /proc.
function cpuSeconds(rootPid) {
  const parents = new Map(), ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, tick] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0)
      if (p === rootPid) {
        total += tick;
        break;
      }
  }
  return total / TicksPerSecond;
}

const Pages = {
  running: { url: pathToFileURL(join(Root, 'build-web/wallpaper-engine/index.html')).href, program: true },
  paused: { url: pathToFileURL(join(Root, 'build-web/wallpaper-engine/index.html')).href, program: true,
            pause: true },
  clear: { url: pathToFileURL(join(Root, 'bench/web/clear.html')).href },
};

async function measure(browser, kind) {
  const { url, program, pause } = Pages[kind];
  const page = await openPage(browser, url, { width, height });
  await page.waitForFunction(program
    ? () => typeof Module !== 'undefined' && Module.calledRun && Module._ondrel_frames_drawn() > 0
    : () => clearFrames > 0, { timeout: 60000 });
  if (pause) await page.evaluate(() => window.wallpaperPropertyListener.setPaused(true));
  await sleep(Warmup);
  const count = program
    ? () => [Module._ondrel_frames_drawn(), Module._ondrel_display_ms(), performance.now()]
    : () => [clearFrames, clearMs, performance.now()];
  const pid = browser.process().pid;
  const before = [await page.evaluate(count), (await page.metrics()).TaskDuration, cpuSeconds(pid)];
  await sleep(seconds * 1000);
  const after = [await page.evaluate(count), (await page.metrics()).TaskDuration, cpuSeconds(pid)];
  const problems = page.problems;
  await page.close();
  const wall = (after[0][2] - before[0][2]) / 1000;
  const frames = after[0][0] - before[0][0];
  return {
    fps: frames / wall,
    ms: frames ? (after[0][1] - before[0][1]) / frames : 0,
    busy: (after[1] - before[1]) / wall,
    cpu: (after[2] - before[2]) / wall,
    problems,
  };
}

const browser = await launchBrowser();
const results = { running: [], paused: [], clear: [] };
try {
  for (let round = 1; round <= rounds; round++) {
    console.error(`round ${round} of ${rounds}: ${seconds} s each after ${Warmup / 1000} s warm-up`);
    for (const kind of Object.keys(results)) results[kind].push(await measure(browser, kind));
  }
} finally {
  await browser.close();
}

const version = (await import('node:child_process')).execFileSync(
  process.env.ONDREL_CHROMIUM || '/usr/bin/chromium', ['--version'], { stdio: ['ignore', 'pipe', 'ignore'] })
  .toString().trim();
console.log(`${version}, headless, WebGL on SwiftShader; ${width}x${height}, multisampled, from file://;` +
            ` ${rounds} rounds of ${seconds} s, alternated`);
console.log('');
console.log('| Page | fps | ms/frame in the frame | main thread busy | browser CPU (all processes) | browser CPU ms a frame |');
console.log('|---|---|---|---|---|---|');
const Labels = { running: 'wallpaper, running', paused: 'wallpaper, paused by the host', clear: 'clear only' };
for (const [kind, list] of Object.entries(results)) {
  const pick = (key) => median(list.map((r) => r[key]));
  const perFrame = median(list.map((r) => (r.fps ? (r.cpu / r.fps) * 1000 : NaN)));
  console.log(`| ${Labels[kind]} | ${pick('fps').toFixed(1)} | ${pick('ms').toFixed(2)} | ` +
              `${(pick('busy') * 100).toFixed(1)} % | ${(pick('cpu') * 100).toFixed(0)} % of a core | ` +
              `${Number.isNaN(perFrame) ? 'no frames' : perFrame.toFixed(0)} |`);
}
for (const problem of Object.values(results).flat().flatMap((r) => r.problems)) console.log(`problem: ${problem}`);
