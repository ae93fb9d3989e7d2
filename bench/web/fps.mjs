// The page's frame rate against a WebGL page that only clears, at the same
// size and with the same context, in one headless Chromium, the two
// alternated for some rounds; and the main thread's time in the program's
// display callback (the program's frame through the GL layer into WebGL).
//   node bench/web/fps.mjs [--seconds 5] [--rounds 3] [--size 1024x768]
// Prints a table and whether the page keeps to its targets: at least 0.6 of
// the clearing page's frame rate and at most 1 ms per frame in the callback.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { launchBrowser, openPage } from '../../tests/web/browser.mjs';
import { serve } from '../../web/serve.mjs';

const Root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Warmup = 2000;
const RateTarget = 0.6, MsTarget = 1.0;

const { values } = parseArgs({
  options: {
    seconds: { type: 'string', default: '5' },
    rounds: { type: 'string', default: '3' },
    size: { type: 'string', default: '1024x768' },
  },
});
const seconds = Number(values.seconds), rounds = Number(values.rounds);
const [width, height] = values.size.split('x').map(Number);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// [frames, main-thread ms, page clock ms] as each page counts them.
const Counters = {
  program: () => [Module._ondrel_frames_drawn(), Module._ondrel_display_ms(), performance.now()],
  clear: () => [clearFrames, clearMs, performance.now()],
};

async function measure(browser, url, kind) {
  const page = await openPage(browser, url, { width, height });
  await page.waitForFunction(kind === 'program'
    ? () => typeof Module !== 'undefined' && Module.calledRun && Module._ondrel_frames_drawn() > 0
    : () => clearFrames > 0, { timeout: 60000 });
  await sleep(Warmup);
  const before = await page.evaluate(Counters[kind]);
  await sleep(seconds * 1000);
  const after = await page.evaluate(Counters[kind]);
  const problems = page.problems;
  await page.close();
  const frames = after[0] - before[0];
  return { fps: frames / ((after[2] - before[2]) / 1000), ms: frames ? (after[1] - before[1]) / frames : 0,
           problems };
}

const site = await serve(join(Root, 'build-web/site'));
const limit = await serve(join(Root, 'bench/web'));
const browser = await launchBrowser();
const results = { program: [], clear: [] };
try {
  for (let round = 1; round <= rounds; round++) {
    console.error(`round ${round} of ${rounds}: ${seconds} s each after ${Warmup / 1000} s warm-up`);
    results.program.push(await measure(browser, site.url, 'program'));
    results.clear.push(await measure(browser, `${limit.url}clear.html`, 'clear'));
  }
} finally {
  await browser.close();
  site.server.close();
  limit.server.close();
}

const version = (await import('node:child_process')).execFileSync(
  process.env.ONDREL_CHROMIUM || '/usr/bin/chromium', ['--version'], { stdio: ['ignore', 'pipe', 'ignore'] })
  .toString().trim();
console.log(`${version}, headless, WebGL on SwiftShader; ${width}x${height}, multisampled;` +
            ` ${rounds} rounds of ${seconds} s, alternated`);
console.log('');
console.log('| Page | fps median | fps min | fps max | to clear page | main thread ms/frame in the frame |');
console.log('|---|---|---|---|---|---|');
const ratios = results.program.map((r, i) => r.fps / results.clear[i].fps);
for (const [kind, label] of [['program', 'ondrel'], ['clear', 'clear only']]) {
  const list = results[kind];
  const fps = list.map((r) => r.fps);
  console.log(`| ${label} | ${median(fps).toFixed(1)} | ${Math.min(...fps).toFixed(1)} | ` +
              `${Math.max(...fps).toFixed(1)} | ${kind === 'program' ? median(ratios).toFixed(2) : '1.00'} | ` +
              `${median(list.map((r) => r.ms)).toFixed(2)} |`);
}
const problems = results.program.concat(results.clear).flatMap((r) => r.problems);
for (const problem of problems) console.log(`problem: ${problem}`);
const rateOk = median(ratios) >= RateTarget;
const msOk = median(results.program.map((r) => r.ms)) <= MsTarget;
console.log('');
console.log(`frame rate at least ${RateTarget} of the clearing page's: ${rateOk ? 'yes' : 'NO'}`);
console.log(`at most ${MsTarget} ms of main thread per frame: ${msOk ? 'yes' : 'NO'}`);
process.exitCode = rateOk && msOk && problems.length === 0 ? 0 : 1;
