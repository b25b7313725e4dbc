#pragma once
// The data folder in the browser: an IndexedDB-backed folder (IDBFS) that the
// page mounts and fills before the game starts (web/pre.js). Writes land in
// memory; a sync copies them to IndexedDB. A store that cannot persist (private
// browsing, storage refused) is said once in the log and play goes on.
namespace eng::web {

class Storage {
 public:
  static constexpr const char* kFolder = "/data";

  // Makes the folder the data folder and has every landed write (save files,
  // preferences) mark it changed.
  static void Begin();
  // A sync when anything changed since the last one (once a frame).
  static void FlushIfChanged();
  // A sync now (pausing, leaving).
  static void Flush();
  // The page's mount or a sync failed: logs it, once.
  static void CheckFailure();
};

}  // namespace eng::web
