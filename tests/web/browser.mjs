// Headless Chromium for the page's tests and benchmark: Debian's browser
// through puppeteer-core (no browser download), WebGL on SwiftShader, no
// traffic of its own, a fresh profile each launch.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const BrowserPath = process.env.ONDREL_CHROMIUM || '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'ondrel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: BrowserPath,
    headless: true,
    args: [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page that keeps every console error and page error it sees.
export async function openPage(browser, url, viewport = { width: 640, height: 480 }) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => page.problems.push(`request failed: ${request.url()}`));
  await page.setViewport({ deviceScaleFactor: 1, ...viewport });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Resolves once the program has drawn a frame (or the test entry is ready).
export async function waitForProgram(page, timeout = 30000) {
  await page.waitForFunction(
    () => typeof Module !== 'undefined' && Module.calledRun === true &&
          typeof Module._ondrel_frames_drawn === 'function',
    { timeout, polling: 50 });
}
