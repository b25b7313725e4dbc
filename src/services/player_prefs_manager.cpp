/*
 * Keeps typed values in the player preference store and small text files in the data folder. Each
 * list is spread over a count entry and numbered entries by two shared helpers, so themes,
 * challenges, developer settings and free-key lists have one layout. Three setters first ask the
 * regularGame hook and write nothing when it answers false, while their getters read regardless.
 * The text file half joins one folder with a checked name, then either replaces the file or
 * appends to it.
 */
#include "services/player_prefs_manager.hpp"

#include <fstream>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

namespace {
using eng::PlayerPrefs;
// An unset hook counts as a regular game, so scores are stored until something installs an answer.
bool Regular() { return !PlayerPrefsManager::regularGame || PlayerPrefsManager::regularGame(); }

// The count sits under the key itself and item i under the key with i appended: a count of 2 under
// "UnlockTheme" goes with "UnlockTheme0" and "UnlockTheme1". A missing count logs absentLine,
// while a stored 0 gives an empty list silently.
std::vector<std::string> ReadList(const std::string& key, const std::string& absentLine) {
  if (!PlayerPrefs::HasKey(key)) {
    eng::Log::Info(absentLine);
    return {};
  }
  // The count is only a claim: a damaged one (2147483647) would loop for
  // ever at every start. The list ends at the first item the store lacks.
  std::vector<std::string> out;
  const int n = PlayerPrefs::GetInt(key, 0);
  for (int i = 0; i < n; ++i) {
    const std::string item = key + std::to_string(i);
    // With a count of 5 and only items 0 to 2 present, the loop stops at i = 3 and returns three
    // items.
    if (!PlayerPrefs::HasKey(item)) {
      eng::Log::Warning(eng::Str("String list ", key, " counts ", n, " items but holds ", i, "; reading those"));
      break;
    }
    out.push_back(PlayerPrefs::GetString(item, ""));
  }
  // A negative count never enters the loop, so this warning is all that tells it from a stored
  // zero.
  if (n < 0) eng::Log::Warning(eng::Str("String list ", key, " counts ", n, " items; reading none"));
  return out;
}

// Items of a longer earlier list stay in the store: writing 2 over 5 leaves items 2 to 4 behind,
// and the smaller count is what hides them from ReadList.
void WriteList(const std::string& key, const std::vector<std::string>& list) {
  PlayerPrefs::SetInt(key, static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) PlayerPrefs::SetString(key + std::to_string(i), list[i]);
}
}  // namespace

void PlayerPrefsManager::SetScore(int score) {
  if (Regular()) PlayerPrefs::SetInt("CurrentScore", score);
}
void PlayerPrefsManager::SetHighScore(int score) {
  if (Regular()) PlayerPrefs::SetInt("HighScore", score);
}
void PlayerPrefsManager::SetMultiplier(int mult) {
  if (Regular()) PlayerPrefs::SetInt("Multiplier", mult);
}
// Does not ask Regular(), so the total is written in any kind of game.
void PlayerPrefsManager::SetTotalScore(int value) { PlayerPrefs::SetInt(totalScoreSaveKey, value); }
int PlayerPrefsManager::GetScore() { return PlayerPrefs::GetInt("CurrentScore", 0); }
int PlayerPrefsManager::GetHighScore() { return PlayerPrefs::GetInt("HighScore", 0); }
int PlayerPrefsManager::GetMultiplier() { return PlayerPrefs::GetInt("Multiplier", 0); }
int PlayerPrefsManager::GetTotalScore() { return PlayerPrefs::GetInt(totalScoreSaveKey, 0); }
void PlayerPrefsManager::SetBool(const std::string& key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }
// Only 1 reads as true; a missing key or any other number is false.
bool PlayerPrefsManager::GetBool(const std::string& key) { return PlayerPrefs::GetInt(key, 0) == 1; }

void PlayerPrefsManager::SetUnlockedThemes(const std::vector<std::string>& unlockedThemes) {
  WriteList(themeKey, unlockedThemes);
  eng::Log::Info(eng::Str("Saved ", unlockedThemes.size(), " unlocked themes"));
}
std::vector<std::string> PlayerPrefsManager::GetUnlockedThemes() {
  return ReadList(themeKey, "No unlocked themes found");
}
void PlayerPrefsManager::SetCompletedChallenge(const std::vector<std::string>& completedChallenges) {
  WriteList(challengeKey, completedChallenges);
  eng::Log::Info(eng::Str("Saved ", completedChallenges.size(), " challenges"));
}
std::vector<std::string> PlayerPrefsManager::GetCompletedChallenges() {
  return ReadList(challengeKey, "No completed challenges found");
}
void PlayerPrefsManager::SetDevSettings(const std::string& devSettings) { PlayerPrefs::SetString(devKey, devSettings); }
std::string PlayerPrefsManager::GetDevSettings() { return PlayerPrefs::GetString(devKey, ""); }
void PlayerPrefsManager::SetDevThemeSettings(const std::vector<std::string>& devThemeSettings) {
  SetStringList(devThemeKey, devThemeSettings);
}
std::vector<std::string> PlayerPrefsManager::GetDevThemeSettings() { return GetStringList(devThemeKey); }
void PlayerPrefsManager::SetStringList(const std::string& key, const std::vector<std::string>& list) {
  WriteList(key, list);
}
std::vector<std::string> PlayerPrefsManager::GetStringList(const std::string& key) {
  return ReadList(key, "String list not found: " + key);
}

// ---------------------------------------------------------------- text files

std::string HandleTextFile::GetPathBasedOnOS() { return eng::files::DataFolder() + "/"; }

namespace {
// Names come from callers; a name that reaches outside the folder is refused.
bool SafeName(const std::string& name) {
  // The dot names hold no separator, so the search below would not catch them.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

bool Write(const std::string& name, const std::string& body, bool append) {
  std::string folder = HandleTextFile::GetPathBasedOnOS();
  eng::Log::Info("Data path: " + folder);
  if (!SafeName(name)) {
    eng::Log::Error("Text file name refused: " + name);
    return false;
  }
  std::string path = folder + name + ".txt";
  // Only a replacement goes through AtomicWrite; an append adds to the existing file in place.
  if (!append) return eng::files::AtomicWrite(path, body);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << body;
  // Flushing now makes a failed write show in the stream state tested next. Otherwise it could
  // surface only when the destructor closes the file, after the result was returned.
  out.flush();
  if (!out) eng::Log::Error("Could not append to " + path);
  return static_cast<bool>(out);
}
}  // namespace

bool HandleTextFile::WriteString(const std::string& name, const std::string& text, bool append) {
  return Write(name, text + "\n", append);
}

// Joins the lines first so that they go out in a single write, each with its own newline.
bool HandleTextFile::WriteString(const std::string& name, const std::vector<std::string>& text, bool append) {
  std::string body;
  for (auto& line : text) body += line + "\n";
  return Write(name, body, append);
}

// A refused name and a file that cannot be read both come back as an empty string, just as an
// empty file does.
std::string HandleTextFile::ReadString(const std::string& name) {
  std::string folder = GetPathBasedOnOS();
  eng::Log::Info("Data path: " + folder);
  if (!SafeName(name)) return "";
  return eng::files::ReadAll(folder + name + ".txt").value_or("");
}

}  // namespace cascade
