import { serve } from '../../web/serve.mjs';
import { launchBrowser } from './browser.mjs';
const { server, url } = await serve('../../build-web/site');
const lim = await serve('../../bench/web');
const browser = await launchBrowser();
try {
  for (const [preserve, aa] of [[true, true], [false, true], [true, false]]) {
    for (const target of ['prog', 'clear']) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument((preserve, aa) => {
        WebGLRenderingContext.prototype.getError = function () { return 0; };
        const g = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, attrs) { return g.call(this, type, { ...(attrs || {}), preserveDrawingBuffer: preserve, antialias: aa }); };
      }, preserve, aa);
      await page.setViewport({ width: 1024, height: 768 });
      await page.goto(target === 'prog' ? url : lim.url + 'clear.html');
      const count = target === 'prog' ? '(typeof Module !== "undefined" && Module.calledRun ? Module._ondrel_frames_drawn() : 0)' : 'clearFrames';
      await page.waitForFunction(`${count} > 0`);
      await new Promise((r) => setTimeout(r, 1500));
      const f = await page.evaluate(`(() => { const f0 = ${count}; return new Promise((done) => setTimeout(() => done(${count} - f0), 3000)); })()`);
      console.log(target, 'preserve', preserve, 'aa', aa, (f / 3).toFixed(1), 'fps');
      await page.close();
    }
  }
} finally { await browser.close(); server.close(); lim.server.close(); }
