// web/serve.mjs as scripts/web runs it, in a process of its own: what it
// answers for paths inside, outside and not decodable, and that it goes on
// serving after each. Run by scripts/web --test; needs only node.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const Server = join(dirname(fileURLToPath(import.meta.url)), '../../web/serve.mjs');

let work, child, port;

before(async () => {
  // The served folder "site" and a sibling whose name starts the same.
  work = await mkdtemp(join(tmpdir(), 'ondrel-serve-'));
  await mkdir(join(work, 'site/sub'), { recursive: true });
  await mkdir(join(work, 'site-private'));
  await writeFile(join(work, 'site/index.html'), 'the page');
  await writeFile(join(work, 'site/index.wasm'), 'wasm');
  await writeFile(join(work, 'site/sub/a b.js'), 'spaced');
  await writeFile(join(work, 'site-private/x'), 'private');
  await writeFile(join(work, 'secret'), 'secret');
  child = spawn(process.execPath, [Server, join(work, 'site'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let said = '';
  child.stdout.setEncoding('utf8');
  while (!/127\.0\.0\.1:(\d+)/.test(said)) {
    const [chunk] = await once(child.stdout, 'data');
    said += chunk;
  }
  port = Number(said.match(/127\.0\.0\.1:(\d+)/)[1]);
});

after(async () => {
  child?.kill();
  await rm(work, { recursive: true, force: true });
});

// The request line sent as it stands (an HTTP client would mend the path).
function get(path) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1');
    let reply = '';
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => (reply += chunk));
    socket.on('error', fail);
    socket.on('end', () => {
      const status = Number(reply.match(/^HTTP\/1\.\d (\d+)/)?.[1]);
      done({ status, body: reply.slice(reply.indexOf('\r\n\r\n') + 4), type: reply.match(/content-type: (.*)\r/i)?.[1] });
    });
    socket.write(`GET ${path} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n`);
  });
}

const Cases = [
  // path, status, body (when served)
  ['/', 200, 'the page'],
  ['/index.html', 200, 'the page'],
  ['/sub/a%20b.js', 200, 'spaced'],
  ['/%E0%A4%A', 400],            // a malformed percent-escape
  ['/%', 400],
  ['/%zz', 400],
  ['/..%2fsite-private/x', 404], // the sibling whose name starts like the folder's
  ['/%2e%2e/site-private/x', 404],
  ['/../secret', 404],
  ['/sub/..%2f..%2fsecret', 404],
  ['/sub/..%2findex.html', 200, 'the page'], // back up, but still inside
  ['/missing', 404],
  ['/sub', 404],                 // a folder is no file
  ['/index.html%00', 404],
];

test('each path gets its status, and the server keeps serving after each', async () => {
  for (const [path, status, body] of Cases) {
    const reply = await get(path);
    assert.equal(reply.status, status, path);
    if (body !== undefined) assert.equal(reply.body, body, path);
    assert.equal(child.exitCode, null, `the server ended after ${path}`);
    assert.equal((await get('/')).status, 200, `nothing served after ${path}`);
  }
});

test('the types the browser checks', async () => {
  assert.equal((await get('/index.wasm')).type, 'application/wasm');
  assert.equal((await get('/')).type, 'text/html; charset=utf-8');
});
