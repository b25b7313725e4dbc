// The driver build only (emcc --pre-js after pre.js): one driver command, its
// output. The player's page has no such door.
Module.cascadeRun = function(line) {
  return Module.ccall("cascade_run", "string", ["string"], [String(line)]);
};
