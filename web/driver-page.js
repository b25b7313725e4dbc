// The driver build's page only: web/index.html with this beside it (the
// build adds the tag). It hands the page's module object to tests and tools as
// Module, runs ?script=FILE through the driver once the game has drawn, and
// gives the console cascade.run(line). The player's page loads none of it.
window.cascadeDriverPage = function(config) {
  var query = new URLSearchParams(location.search);
  window.Module = config;
  ["driver-output", "bench-output"].forEach(function(id) {
    var pre = document.createElement("pre");
    pre.id = id;
    pre.style.display = "none";
    document.body.appendChild(pre);
  });

  // A script beside the page, run through the driver once the game started.
  function runScript() {
    var name = query.get("script");
    if (name === null) return;
    var out = document.getElementById("driver-output");
    var finish = function(text, failures) {
      out.textContent = text;
      // What the script saved is in IndexedDB before anyone is told it is done.
      Module.cascadeSync(function() {
        document.title = failures ? "cascade: failed " + failures : "cascade: done";
        if (query.get("bench")) bench(+query.get("bench"));
      });
    };
    if (!/^[A-Za-z0-9_.-]+$/.test(name) || name.indexOf("..") >= 0) {
      finish("refused script name " + JSON.stringify(name) + ": a plain file name beside the page\n", 1);
      return;
    }
    fetch(name, {cache: "no-store"}).then(function(r) {
      if (!r.ok) throw new Error("HTTP " + r.status);
      return r.text();
    }).then(function(text) {
      var before = Module.cascadeFailed | 0, output = "";
      var lines = text.split(/\r?\n/);
      for (var i = 0; i < lines.length; i++) {
        if (/^\s*quit\s*$/.test(lines[i])) break;
        output += Module.cascadeRun(lines[i]);
      }
      finish(output, (Module.cascadeFailed | 0) - before);
    }).catch(function(e) { finish("cannot read script " + name + ": " + e + "\n", 1); });
  }

  // Frame samples for the budget tool: every frame redrawn for n frames.
  function bench(n) {
    Module.frameLog = [];
    Module.cascadeRedraw = true;
    var wait = function() {
      if (Module.frameLog.length < n) { requestAnimationFrame(wait); return; }
      Module.cascadeRedraw = false;
      document.getElementById("bench-output").textContent =
          JSON.stringify({firstFrameMs: Module.firstFrameAt || null, frames: Module.frameLog});
      document.title = "cascade: bench done";
    };
    requestAnimationFrame(wait);
  }

  var drawn = config.onFirstFrame;
  // The script starts once the game has drawn, so the first frame is the game's own.
  config.onFirstFrame = function() {
    drawn();
    setTimeout(runScript, 0);
  };
  window.cascade = { run: function(line) { return Module.cascadeRun(line); } };
};
