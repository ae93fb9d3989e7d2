// WebKitGTK's MiniBrowser through WebKitWebDriver: plain W3C WebDriver over
// HTTP with Node's fetch, wrapped in the few calls of puppeteer's page that
// the tests use (evaluate, waitForFunction, the keyboard and the mouse), so
// one test body drives every engine. WebKit has no headless mode: it needs
// an X display (DISPLAY), and without one a new session never answers.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

export const DriverPath = process.env.ONDREL_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const MiniBrowserPath = process.env.ONDREL_MINIBROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const SessionTimeout = 30000;

// W3C WebDriver's key values for the names puppeteer takes.
const KeyValues = {
  Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', Backspace: '\uE003', Delete: '\uE017',
  Space: ' ', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  PageUp: '\uE00E', PageDown: '\uE00F', Home: '\uE011', End: '\uE010',
};
function keyValue(name) {
  if (KeyValues[name]) return KeyValues[name];
  const code = name.match(/^(?:Key|Digit)(.)$/);
  if (code) return code[1].toLowerCase();
  if (name.length === 1) return name;
  throw new Error(`no WebDriver key for ${name}`);
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The errors a page meets from now on, kept where the test can read them.
function watchProblems() {
  if (window.ondrelProblems) return;
  window.ondrelProblems = [];
  window.addEventListener('error', (event) => window.ondrelProblems.push(`page error: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) =>
    window.ondrelProblems.push(`page error: ${event.reason}`));
  const error = console.error.bind(console);
  console.error = (...args) => {
    window.ondrelProblems.push(`console: ${args.join(' ')}`);
    error(...args);
  };
}

class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.keyboard = {
      press: (key) => this.keys([['keyDown', key], ['keyUp', key]]),
      down: (key) => this.keys([['keyDown', key]]),
      up: (key) => this.keys([['keyUp', key]]),
    };
    this.mouseAt = { x: 0, y: 0 };
    this.mouse = {
      move: (x, y) => {
        this.mouseAt = { x: Math.round(x), y: Math.round(y) };
        return this.pointer([{ type: 'pointerMove', duration: 0, origin: 'viewport', ...this.mouseAt }]);
      },
      down: (options = {}) => this.pointer([{ type: 'pointerDown', button: Buttons[options.button || 'left'] }]),
      up: (options = {}) => this.pointer([{ type: 'pointerUp', button: Buttons[options.button || 'left'] }]),
    };
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  keys(steps) {
    return this.command('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard',
                  actions: steps.map(([type, key]) => ({ type, value: keyValue(key) })) }],
    });
  }

  pointer(actions) {
    return this.command('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
  }

  // A function and its arguments, run in the page; a promise is awaited.
  evaluate(fn, ...args) {
    const script = typeof fn === 'function' ? `return (${fn}).apply(null, arguments);` : `return (${fn});`;
    return this.command('POST', '/execute/sync', { script, args });
  }

  async waitForFunction(fn, { timeout = 30000, polling = 50 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      try {
        if (await this.evaluate(fn)) return;
      } catch (error) {
        if (Date.now() > end) throw error;
      }
      if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
      await sleep(polling);
    }
  }

  async goto(url) {
    await this.command('POST', '/url', { url });
    await this.evaluate(watchProblems);
  }

  // The viewport, by the window's outer size less what the browser's own parts take.
  async setViewport({ width, height }) {
    let size = { width, height };
    for (let attempt = 0; attempt < 3; attempt++) {
      await this.command('POST', '/window/rect', size);
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      size = { width: size.width + width - inner[0], height: size.height + height - inner[1] };
    }
  }

  async problems() {
    return this.evaluate(() => window.ondrelProblems || []);
  }

  close() {
    return this.command('DELETE', '');
  }
}
const Buttons = { left: 0, middle: 1, right: 2 };

// Starts the driver. A MiniBrowser window takes seconds to open, so a page
// closed leaves its session for the next: the next page is a new document
// in it, with every key and button let go.
export async function launchWebKit({ webgl = true } = {}) {
  const port = await freePort();
  const driver = spawn(DriverPath, [`--port=${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; tries++) {
    try {
      await fetch(`${base}/status`);
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await sleep(50);
    }
  }
  const sessions = new Set();
  const idle = [];
  return {
    name: 'webkit',
    async newPage() {
      // The driver holds one session at a time: a page a failed test left
      // open is closed, or dropped whole when it no longer answers.
      await this.closePages();
      if (idle.length) return idle.pop();
      const capabilities = { alwaysMatch: { 'webkitgtk:browserOptions': {
        binary: MiniBrowserPath,
        args: ['--automation', ...(webgl ? [] : ['--enable-webgl=false'])] } } };
      const response = await fetch(`${base}/session`, {
        method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ capabilities }), signal: AbortSignal.timeout(SessionTimeout),
      });
      const answer = await response.json();
      if (!response.ok) throw new Error(`WebKitWebDriver: ${answer.value?.message}`);
      const session = new Session(base, answer.value.sessionId);
      sessions.add(session);
      session.close = async () => {
        await session.command('DELETE', '/actions');
        await session.command('POST', '/url', { url: 'about:blank' });
        idle.push(session);
      };
      return session;
    },
    // Every page still open goes back to its idle session.
    async closePages() {
      for (const session of sessions) {
        if (idle.includes(session)) continue;
        try {
          await session.close();
        } catch {
          sessions.delete(session);
          await session.command('DELETE', '').catch(() => {});
        }
      }
    },
    async close() {
      for (const session of sessions) await session.command('DELETE', '').catch(() => {});
      driver.kill();
    },
  };
}
