// Offline support of {title}, generated {version}.
// One file, two roles: loaded by the page it registers itself as the service
// worker; run as the worker it keeps the application's files in a cache.
(function () {
  'use strict';
  var VERSION = '{version}';
  var CONTENT = {contentToCache}
  var inWorker = typeof ServiceWorkerGlobalScope !== 'undefined' && self instanceof ServiceWorkerGlobalScope;

  if (!inWorker) {
    // file:// pages, old browsers and plain http off this machine cannot
    // have a worker; the application runs the same without one.
    if (typeof window === 'undefined' || typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return;
    if (window.location.protocol !== 'http:' && window.location.protocol !== 'https:') return;
    if (window.isSecureContext === false) return;
    var script = document.currentScript;
    var url = script && script.src ? script.src : 'pwa.js';
    var register = function () {
      navigator.serviceWorker.register(url).catch(function (e) {
        console.warn('Offline support is not available: ' + e);
      });
    };
    if (document.readyState === 'complete') register();
    else window.addEventListener('load', register);
    return;
  }

  // Several applications may share an origin: caches are named by scope.
  var PREFIX = 'tarn-pwa ' + self.registration.scope + ' ';
  var CACHE = PREFIX + VERSION;

  function address(name) {
    return new URL(name.split('/').map(encodeURIComponent).join('/'), self.registration.scope).href;
  }

  self.addEventListener('install', function (event) {
    event.waitUntil(caches.open(CACHE).then(function (cache) {
      // The list was made before this script and the manifest were written.
      var names = CONTENT.concat(['pwa.js', 'manifest.json']);
      // One missing file must not cost the others their offline copy.
      return Promise.all(names.map(function (name) {
        return cache.add(new Request(address(name), { cache: 'reload' })).catch(function (e) {
          console.warn('Not cached for offline use: ' + name + ' (' + e + ')');
        });
      }));
    }).then(function () { return self.skipWaiting(); }));
  });

  // The pages are claimed first, so no fetch reaches an older worker once its
  // cache is gone: it would open that cache again.
  self.addEventListener('activate', function (event) {
    event.waitUntil(self.clients.claim().then(function () { return caches.keys(); }).then(function (keys) {
      return Promise.all(keys.filter(function (key) {
        return key.indexOf(PREFIX) === 0 && key !== CACHE;
      }).map(function (key) { return caches.delete(key); }));
    }));
  });

  // The network first, so that a new generation (or a hot reload) is seen at
  // once; the cache answers when the network does not.
  self.addEventListener('fetch', function (event) {
    var request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    // Opened before the network answers: a copy that arrives after a newer
    // worker dropped this cache goes nowhere instead of making it again.
    var opened = caches.open(CACHE);
    event.respondWith(fetch(request).then(function (response) {
      if (response.ok && response.type === 'basic') {
        var copy = response.clone();
        opened.then(function (cache) { return cache.put(request, copy); });
      }
      return response;
    }).catch(function (error) {
      return opened.then(function (cache) {
        return cache.match(request, { ignoreSearch: request.mode === 'navigate' }).then(function (hit) {
          if (hit) return hit;
          if (request.mode === 'navigate') {
            return cache.match(address('index.html')).then(function (index) {
              if (index) return index;
              throw error;
            });
          }
          throw error;
        });
      });
    }));
  });
})();
