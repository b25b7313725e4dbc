/*
 * Opens the shared preference store on first use and keeps it until Close drops it, after which
 * the next call reopens it.
 */
#include "platform/store/player_prefs.hpp"

#include <memory>

#include "platform/files/files.hpp"

namespace eng {

namespace {
std::unique_ptr<PreferenceStore> g_store;
}

PreferenceStore& PlayerPrefs::Store() {
  if (!g_store) {
    g_store = std::make_unique<PreferenceStore>();
    g_store->Open(files::Join(files::DataFolder(), PreferenceStore::FileName()));
  }
  return *g_store;
}

void PlayerPrefs::Close() { g_store.reset(); }

}  // namespace eng
