#pragma once
// The app's one preference store, in the data folder ("prefs.db", or
// "prefs.json" for the file store), opened on
// first use. Tests and the driver reopen it to act as a next launch.
#include <string>

#include "platform/store/preference_store.hpp"

namespace eng {

class PlayerPrefs {
 public:
  static PreferenceStore& Store();
  // Closes the store; the next use opens it again from the data folder.
  static void Close();

  static int GetInt(const std::string& k, int def = 0) { return Store().GetInt(k, def); }
  static float GetFloat(const std::string& k, float def = 0) { return Store().GetFloat(k, def); }
  static std::string GetString(const std::string& k, const std::string& def = "") { return Store().GetString(k, def); }
  static void SetInt(const std::string& k, int v) { Store().SetInt(k, v); }
  static void SetFloat(const std::string& k, float v) { Store().SetFloat(k, v); }
  static void SetString(const std::string& k, const std::string& v) { Store().SetString(k, v); }
  static bool HasKey(const std::string& k) { return Store().HasKey(k); }
  static void DeleteKey(const std::string& k) { Store().DeleteKey(k); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void Save() { Store().Save(); }
};

}  // namespace eng
