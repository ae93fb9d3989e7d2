// The browsers for the page's tests and benchmark, Debian's (none
// downloaded): headless Chromium through puppeteer-core, WebGL on
// SwiftShader, no traffic of its own, a fresh profile each launch; Firefox
// ESR through puppeteer-core's WebDriver BiDi (WebGL only with an X display:
// DISPLAY must name one); WebKitGTK through WebKitWebDriver (webdriver.mjs).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const BrowserPath = process.env.ONDREL_CHROMIUM || '/usr/bin/chromium';
export const FirefoxPath = process.env.ONDREL_FIREFOX || '/usr/bin/firefox-esr';
export const Engines = ['chromium', 'firefox', 'webkit'];

// { webgl: false } starts the browser without WebGL; `args` are more of its switches.
export async function launchBrowser({ webgl = true, args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'ondrel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: BrowserPath,
    headless: true,
    args: [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
      ...(webgl ? [] : ['--disable-webgl', '--disable-3d-apis']), ...args,
    ],
  });
  browser.name = 'chromium';
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

export async function launchFirefox({ webgl = true } = {}) {
  if (!process.env.DISPLAY) throw new Error('Firefox draws WebGL only on an X display: DISPLAY is not set');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FirefoxPath, headless: true,
    extraPrefsFirefox: { 'webgl.disabled': !webgl, 'browser.shell.checkDefaultBrowser': false },
  });
  browser.name = 'firefox';
  return browser;
}

export async function launchEngine(name, options = {}) {
  if (name === 'chromium') return launchBrowser(options);
  if (name === 'firefox') return launchFirefox(options);
  if (name === 'webkit') return (await import('./webdriver.mjs')).launchWebKit(options);
  throw new Error(`no engine ${name}`);
}

// The errors a page met: puppeteer's pages collect them as they come,
// WebDriver's page is asked.
export async function problemsOf(page) {
  return typeof page.problems === 'function' ? page.problems() : page.problems;
}

// Console errors and page errors, as they come, in page.problems.
export function keepProblems(page) {
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
}

// A page that keeps every console error and page error it sees.
export async function openPage(browser, url, viewport = { width: 640, height: 480 }) {
  if (browser.name === 'webkit') {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(url);
    return page;
  }
  const page = await browser.newPage();
  keepProblems(page);
  page.on('requestfailed', (request) => page.problems.push(`request failed: ${request.url()}`));
  await page.setViewport({ deviceScaleFactor: 1, ...viewport });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Closes the pages a test left open, as when it failed halfway: each test's
// afterEach, so a page never outlives its test (in WebKit a page is the
// driver's one session). The browser's first blank page stays.
export async function closePages(browser) {
  if (!browser) return;
  if (browser.name === 'webkit') return browser.closePages();
  for (const page of await browser.pages())
    if (page.url() !== 'about:blank') await page.close().catch(() => {});
}

// Resolves once the program has drawn a frame (or the test entry is ready).
export async function waitForProgram(page, timeout = 30000) {
  await page.waitForFunction(
    () => typeof Module !== 'undefined' && Module.calledRun === true &&
          typeof Module._ondrel_frames_drawn === 'function',
    { timeout, polling: 50 });
}
