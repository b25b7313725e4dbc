// What makes the page an app: an offline copy of the game kept by the service
// worker (sw.js), which updates itself when a new build is served and says
// so, and the screen kept awake while the game shows. Saves live in IndexedDB,
// which neither touches.
(function() {
  var note = null;
  // A line at the foot of the page for a few seconds; a tap puts it away.
  function tell(text) {
    console.log("Cascade: " + text);
    if (!note) {
      note = document.createElement("div");
      note.id = "app-note";
      note.setAttribute("role", "status");
      note.addEventListener("pointerdown", function() { note.style.display = "none"; });
      document.body.appendChild(note);
    }
    note.textContent = text;
    note.style.display = "block";
    clearTimeout(note.timer);
    note.timer = setTimeout(function() { note.style.display = "none"; }, 8000);
  }
  window.cascadeApp = {tell: tell, awake: false, offline: false, updated: false};

  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
    var controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", function() {
      if (!controlled) {
        // The first visit: the copy is made and this page is now served from it.
        controlled = true;
        return;
      }
      cascadeApp.updated = true;
      tell("Cascade has been updated: the new version starts the next time you open it. Your games are kept.");
    });
    // After the page's own loading, so the copy does not slow the first start.
    window.addEventListener("load", function() {
      navigator.serviceWorker.register("sw.js").then(function() {
        return navigator.serviceWorker.ready;
      }).then(function() {
        cascadeApp.offline = true;
        console.log("Cascade: ready to play offline");
      }).catch(function(e) {
        console.warn("Cascade: no offline copy (" + e + "); the game needs the network to load");
      });
    });
  }

  // The screen stays on while the game is in front; the browser lets the lock
  // go when the page is hidden, so it is asked for again on the way back (and
  // on a touch, where the browser wants a gesture first).
  var lock = null;
  function keepAwake() {
    if (lock || !navigator.wakeLock || document.visibilityState !== "visible") return;
    navigator.wakeLock.request("screen").then(function(l) {
      lock = l;
      cascadeApp.awake = true;
      l.addEventListener("release", function() {
        lock = null;
        cascadeApp.awake = false;
      });
    }).catch(function() {});
  }
  document.addEventListener("visibilitychange", keepAwake);
  ["pointerdown", "keydown"].forEach(function(kind) { window.addEventListener(kind, keepAwake, {passive: true}); });
  keepAwake();
})();
