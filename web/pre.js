// Runs inside the module before it starts (emcc --pre-js): the page's query as
// arguments, the data folder on IndexedDB, and the hooks the page and tools use.

(function() {
  var params = new URLSearchParams(location.search);
  var seed = params.get("seed");
  Module.arguments = seed !== null && /^[0-9]{1,20}$/.test(seed) ? ["--seed", seed] : [];
  // ?leaderboard=http://HOST:PORT reports to that online leaderboard.
  var board = params.get("leaderboard");
  if (board !== null && /^http:\/\/[A-Za-z0-9.-]+(:[0-9]{1,5})?\/?$/.test(board)) Module.arguments.push("--leaderboard", board);
})();

// The data folder is mounted and read back before main() runs, so the game's
// first look at its saves finds them.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  var st = Module.cascadeStorage = {failure: null, mounted: false, syncing: false, again: false, waiters: []};
  FS.mkdir("/data");
  // Without IndexedDB (turned off, or a private window that refuses it) the
  // file system would abort the whole module on first use: the folder stays
  // in memory instead, and the game says so once.
  var idb = null;
  try {
    idb = typeof indexedDB !== "undefined" ? indexedDB : null;
  } catch (e) {
  }
  if (!idb) {
    st.failure = "mount: no IndexedDB in this browser";
    return;
  }
  try {
    FS.mount(IDBFS, {}, "/data");
  } catch (e) {
    st.failure = "mount: " + e;
    return;
  }
  st.mounted = true;
  addRunDependency("cascade-data");
  var loaded = function(err) {
    if (err) st.failure = "load: " + err;
    removeRunDependency("cascade-data");
  };
  try {
    FS.syncfs(true, loaded);
  } catch (e) {
    st.mounted = false;
    loaded(e);
  }
});

// Copies the data folder to IndexedDB; one sync at a time, a request made
// during one runs once it ends. done(ok) is called when the data is stored.
Module.cascadeSync = function(done) {
  var st = Module.cascadeStorage;
  if (!st || !st.mounted) {
    if (done) done(false);
    return;
  }
  if (done) st.waiters.push(done);
  if (st.syncing) {
    st.again = true;
    return;
  }
  st.syncing = true;
  FS.syncfs(false, function(err) {
    st.syncing = false;
    if (err && !st.failure) st.failure = "save: " + err;
    if (st.again) {
      st.again = false;
      Module.cascadeSync();
      return;
    }
    var waiters = st.waiters;
    st.waiters = [];
    waiters.forEach(function(f) { f(!err); });
  });
};

