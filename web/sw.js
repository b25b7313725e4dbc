// The offline copy of the game: every file the page loads, kept under this
// build's version. A new build is a new version (the build writes it in
// below), so the browser installs it beside the old one, which goes once it
// takes over; the page says so. Saves are in IndexedDB, which this never touches.
var VERSION = "@CASCADE_SW_VERSION@";
var FILES = [@CASCADE_SW_FILES@];
var CACHE = "cascade-" + VERSION;

self.addEventListener("install", function(event) {
  // Fetched past the HTTP cache, so the copy is this build's and no older.
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    return cache.addAll(FILES.map(function(f) { return new Request(f, {cache: "reload"}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener("activate", function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(n) { return n.indexOf("cascade-") === 0 && n !== CACHE; })
                           .map(function(n) { return caches.delete(n); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener("fetch", function(event) {
  var req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  // The page under any query (?seed=N) is the one page.
  var key = req.mode === "navigate" ? new URL("index.html", self.registration.scope).href : req;
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(key, {ignoreSearch: req.mode === "navigate"}).then(function(hit) {
      return hit || fetch(req);
    });
  }));
});
