// The page's service worker: it keeps the page's files so that, once
// visited, the page opens and runs with no network. The network is asked
// first, so a new build is seen at once; the kept copy answers only when the
// network does not.
'use strict';
var Kept = 'ondrel-page';
var Files = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data',
             'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(Kept).then(function (cache) {
    return cache.addAll(Files.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok && response.type === 'basic') {
      var copy = response.clone();
      var key = new URL(request.url);
      key.search = ''; // the test entry's ?test is the same page
      caches.open(Kept).then(function (cache) { return cache.put(key.href, copy); });
    }
    return response;
  }, function () {
    return caches.match(request, { ignoreSearch: true }).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
