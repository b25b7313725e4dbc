/*
 * Finds the folder that holds the game's assets and reads text and JSON from it by relative name.
 * Candidate folders are built in a fixed order and the first that passes the check wins; the
 * search runs again on each load, so a changed override or a folder that appears later counts at
 * the next call. LoadJson and SharedJson both read through LoadText, which checks the name before
 * it touches the disk. The override, the last folder logged and the parsed trees are
 * function-local statics without a lock, so calls that use them must not overlap across threads.
 */
#include "platform/files/resources.hpp"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace fs = std::filesystem;

// Set by the build from GNUInstallDirs (bindir to datadir).
#ifndef CASCADE_INSTALLED_ASSETS
#define CASCADE_INSTALLED_ASSETS "../share/cascade"
#endif
#ifndef CASCADE_INSTALLED_ICONS
#define CASCADE_INSTALLED_ICONS "../share/icons/hicolor"
#endif
#ifndef CASCADE_INSTALLED_MODULES
#define CASCADE_INSTALLED_MODULES "../lib/cascade"
#endif

namespace eng::resources {

namespace {

std::string& AssetsOverride() {
  static std::string dir;
  return dir;
}

// The executable does not move while we run.
const std::string& ExecutableFolder() {
  // Linux's own link to the running program, read once. If that fails the empty result is kept for
  // the whole run, and the lists below leave out their executable-based places.
  static const std::string dir = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
  }();
  return dir;
}

std::vector<AssetsPlace> PlacesHere() {
  const char* env = std::getenv("CASCADE_ASSETS");
  return AssetsPlaces(env ? env : "", ExecutableFolder(), CASCADE_SOURCE_ASSETS, InstalledAssets());
}

// The last answer logged, so a lookup repeated per load logs only a change.
std::string& Announced() {
  // Must differ from every real answer, the empty one included, or a first search that finds
  // nothing would go unlogged.
  static std::string last = "\x01";  // nothing logged yet
  return last;
}

std::string Describe(const std::vector<AssetsPlace>& places) {
  std::string out;
  for (const auto& p : places) out += Str(out.empty() ? "" : ", ", p.dir, " (", p.where, ")");
  return out;
}

// Assets come only from the assets folder: no absolute names, no climbing out.
bool NameIsSafe(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // Compares whole parts, so "a/../b" is refused at its second part while "a..b" passes. After the
  // last part start is size + 1, which ends the loop; a trailing slash gives one empty part first.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

const char* InstalledAssets() { return CASCADE_INSTALLED_ASSETS; }

std::vector<std::string> IconFiles(int side) {
  const std::string& exe = ExecutableFolder();
  if (exe.empty()) return {};
  const std::string name = Str(side, "x", side, "/apps/cascade.png");
  // Neither path is checked for existence. Folding the ".." is purely textual: from /opt/game/bin,
  // "../share/icons/hicolor" becomes /opt/game/share/icons/hicolor.
  return {(fs::path(exe) / "icons/hicolor" / name).string(),
          (fs::path(exe) / CASCADE_INSTALLED_ICONS / name).lexically_normal().string()};
}

std::vector<std::string> ModuleFiles(const std::string& file) {
  const std::string& exe = ExecutableFolder();
  if (exe.empty()) return {};
  return {(fs::path(exe) / file).string(), (fs::path(exe) / CASCADE_INSTALLED_MODULES / file).lexically_normal().string()};
}

std::vector<AssetsPlace> AssetsPlaces(const std::string& env, const std::string& exeDir,
                                      const std::string& sourceAssets, const std::string& installed) {
  std::vector<AssetsPlace> places;
  if (!env.empty()) places.push_back({env, "CASCADE_ASSETS"});
  if (!exeDir.empty()) {
    places.push_back({(fs::path(exeDir) / "assets").lexically_normal().string(), "beside the executable"});
    // An absolute installed path replaces exeDir altogether, as the path operator / does.
    if (!installed.empty())
      places.push_back({(fs::path(exeDir) / installed).lexically_normal().string(), "the install prefix"});
  }
  if (!sourceAssets.empty()) places.push_back({sourceAssets, "the source tree"});
  return places;
}

std::optional<AssetsPlace> FirstAssetsPlace(const std::vector<AssetsPlace>& places) {
  for (const auto& p : places) {
    // With an error code, a missing or unreadable folder counts as a miss and the search goes on
    // instead of throwing.
    std::error_code ec;
    // Scene data marks a real assets folder, not any folder of that name.
    if (fs::is_directory(fs::path(p.dir) / "scenes", ec)) return p;
  }
  return std::nullopt;
}

std::string AssetsFolder() {
  // The override is taken as given, with no look for scene data and no log line.
  if (!AssetsOverride().empty()) return AssetsOverride();
  auto places = PlacesHere();
  auto found = FirstAssetsPlace(places);
  std::string dir = found ? found->dir : "";
  if (Announced() != dir) {
    Announced() = dir;
    if (found)
      Log::Info(Str("Assets from ", found->dir, " (", found->where, ")"));
    else
      Log::Error(Str("No game assets found; looked in ", Describe(places)));
  }
  return dir;
}

std::string AssetsMissing() {
  // Looks without logging: the first load says where from, inside whatever
  // log the run keeps.
  if (!AssetsOverride().empty()) return "";
  auto places = PlacesHere();
  return FirstAssetsPlace(places) ? "" : Str("no game assets found; looked in ", Describe(places));
}

void SetAssetsFolder(std::string dir) { AssetsOverride() = std::move(dir); }

std::optional<std::string> LoadText(std::string_view name) {
  if (!NameIsSafe(name)) {
    Log::Warning(Str("Resource name refused, assets load only from the assets folder: ", name));
    return std::nullopt;
  }
  const std::string folder = AssetsFolder();
  if (folder.empty()) return std::nullopt;  // already said once
  auto text = files::ReadAll(files::Join(folder, name));
  if (!text) Log::Warning(Str("Resource not found: ", name));
  return text;
}

namespace {
std::optional<nlohmann::json> Parse(std::string_view name, const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    Log::Error(Str("Resource ", name, " is not valid JSON: ", e.what()));
    return std::nullopt;
  }
}
}  // namespace

std::optional<nlohmann::json> LoadJson(std::string_view name) {
  auto text = LoadText(name);
  if (!text) return std::nullopt;
  return Parse(name, *text);
}

std::shared_ptr<const nlohmann::json> SharedJson(std::string_view name) {
  // Reading the file again is cheap beside parsing it, and the same bytes
  // mean the same tree however fast the file was rewritten.
  struct Kept {
    // The full file text, compared on every call to tell whether tree still matches.
    std::string text;
    std::shared_ptr<const nlohmann::json> tree;
  };
  static std::map<std::string, Kept, std::less<>> kept;
  auto text = LoadText(name);  // logs what went wrong
  if (!text) return nullptr;
  // The folder is part of the key, so the same name under another assets folder has its own entry.
  const std::string key = files::Join(AssetsFolder(), name);
  if (auto it = kept.find(key); it != kept.end() && it->second.text == *text) return it->second.tree;
  // A failed parse leaves the earlier entry in place, ready if the file returns to that text.
  auto j = Parse(name, *text);
  if (!j) return nullptr;
  auto tree = std::make_shared<const nlohmann::json>(std::move(*j));
  // Replaces any older tree for this path; callers still holding that one keep it alive through
  // their own pointer.
  kept[key] = {std::move(*text), tree};
  return tree;
}

}  // namespace eng::resources
