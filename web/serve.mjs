// A static file server for the page: the built site on 127.0.0.1, with the
// types the browser checks (WebAssembly is compiled as it streams in only
// when served as application/wasm). `node serve.mjs <folder> [port]` serves
// until stopped and prints the URL (scripts/web); the tests and the benchmark
// import serve() with port 0. A path that does not decode is answered 400,
// one that leads out of the folder 404, and the server goes on serving.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, isAbsolute, relative, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// The request's path, decoded; null when it is no URL path or a percent-escape is malformed.
function decodedPath(requestUrl) {
  try {
    return decodeURIComponent(new URL(requestUrl, 'http://x').pathname);
  } catch {
    return null;
  }
}

// The file a decoded path names under root, or null when it is outside:
// compared as path components, so root's sibling "site-private" is outside "site".
function fileUnder(root, path) {
  const file = resolve(root, '.' + (path.endsWith('/') ? path + 'index.html' : path));
  const inside = relative(root, file);
  if (inside === '' || inside === '..' || inside.startsWith('..' + sep) || isAbsolute(inside))
    return null;
  return file;
}

// Resolves with { server, url } once listening; port 0 takes any free one.
export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodedPath(request.url);
    if (path === null) {
      response.writeHead(400).end('bad request');
      return;
    }
    const file = fileUnder(root, path);
    let body;
    try {
      if (file === null) throw new Error('outside the folder');
      body = await readFile(file);
    } catch {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': Types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    });
    response.end(body);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs <folder> [port]');
    process.exit(2);
  }
  const { url } = await serve(folder, Number(port || 8000));
  console.log(`Serving ${folder} at ${url} (Ctrl+C stops)`);
}
