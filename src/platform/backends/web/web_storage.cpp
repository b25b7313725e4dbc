/*
 * Bridges the file layer's writes to the page's IndexedDB sync. A persist hook sets g_changed,
 * FlushIfChanged turns that mark into one sync however many writes came before it, and Flush syncs
 * at once, marked or not. Begin has to run first, since it installs the hook.
 */
#include "platform/backends/web/web_storage.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace eng::web {

namespace {

bool g_changed = false;
bool g_reported = false;

EM_JS(void, SyncNow, (), {
  if (Module.cascadeSync) Module.cascadeSync();
});

// The first failure the page met (mount, load or sync), or null; malloc'd.
EM_JS(char*, TakeFailure, (), {
  var s = Module.cascadeStorage;
  if (!s || !s.failure) return 0;
  var text = String(s.failure);
  var n = lengthBytesUTF8(text) + 1;
  var p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});

}  // namespace

void Storage::Begin() {
  files::SetDataFolder(kFolder);
  files::SetPersistHook([] { g_changed = true; });
  CheckFailure();
}

void Storage::FlushIfChanged() {
  CheckFailure();
  if (!g_changed) return;
  Flush();
}

void Storage::Flush() {
  // Cleared before the sync starts, so a write that lands later marks the folder again and gets a
  // sync of its own.
  g_changed = false;
  SyncNow();
}

void Storage::CheckFailure() {
  if (g_reported) return;
  if (char* why = TakeFailure()) {
    g_reported = true;
    Log::Warning(Str("Storage: the browser does not keep the data folder (", why,
                     "); playing on, but nothing lasts past this page"));
    std::free(why);
  }
}

}  // namespace eng::web
