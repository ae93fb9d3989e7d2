// The page's service worker: it keeps one build of the page's files so that,
// once visited, the page opens and runs with no network, and never with a
// new index.js beside an old index.wasm. The build stamps this file with its
// id and each file's SHA-256 (web/stamp_sw.cmake), so a new build is a new
// worker: it fetches every file past the HTTP cache into a cache of its own,
// checks each against its digest, and fails whole when one is missing or of
// another build (a half-copied update), leaving the old build in use. It
// takes over once no page runs the old one, then drops the old cache.
'use strict';
var Build = '@ONDREL_BUILD@';
var Kept = 'ondrel-' + Build;
var Files = @ONDREL_FILES@;

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (byte) {
    return ('0' + byte.toString(16)).slice(-2);
  }).join('');
}

function keep(cache, file) {
  return fetch(new Request(file, { cache: 'reload' })).then(function (response) {
    if (!response.ok) throw new Error(file + ': ' + response.status);
    return response.clone().arrayBuffer().then(function (bytes) {
      return crypto.subtle.digest('SHA-256', bytes);
    }).then(function (digest) {
      if (hex(digest) !== Files[file]) throw new Error(file + ' is not of build ' + Build);
      return cache.put(file, response);
    });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(Kept).then(function (cache) {
    return Promise.all(Object.keys(Files).map(function (file) { return keep(cache, file); }));
  }).catch(function (error) {
    return caches.delete(Kept).then(function () { throw error; });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('ondrel-') === 0 && name !== Kept;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

// The build's files from its cache (the address's query, as the test
// entry's ?test, is the same page); anything else, or a cache the browser
// cleared, from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var file = url.pathname === scope.pathname ? 'index.html' : url.pathname.slice(scope.pathname.length);
  if (url.pathname.indexOf(scope.pathname) !== 0 || !(file in Files)) return;
  event.respondWith(caches.open(Kept).then(function (cache) {
    return cache.match(file);
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
