#include "platform/files/resources.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace fs = std::filesystem;

namespace eng::resources {

namespace {

std::string& AssetsOverride() {
  static std::string dir;
  return dir;
}

// The executable does not move while we run, so look beside it once.
const std::string& AssetsBesideExecutable() {
  static const std::string found = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    fs::path dir = exe.parent_path();
    for (int up = 0; up <= 2; ++up) {
      fs::path candidate = dir / "assets";
      if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
      dir = dir.parent_path();
    }
    return std::string();
  }();
  return found;
}

// Assets come only from the assets folder: no absolute names, no climbing out.
bool NameIsSafe(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string AssetsFolder() {
  if (!AssetsOverride().empty()) return AssetsOverride();
  if (const char* env = std::getenv("CASCADE_ASSETS"); env && *env) return env;
  if (!AssetsBesideExecutable().empty()) return AssetsBesideExecutable();
  return CASCADE_SOURCE_ASSETS;
}

void SetAssetsFolder(std::string dir) { AssetsOverride() = std::move(dir); }

std::optional<std::string> LoadText(std::string_view name) {
  if (!NameIsSafe(name)) {
    Log::Warning(Str("Resource name refused, assets load only from the assets folder: ", name));
    return std::nullopt;
  }
  auto text = files::ReadAll(files::Join(AssetsFolder(), name));
  if (!text) Log::Warning(Str("Resource not found: ", name));
  return text;
}

std::optional<nlohmann::json> LoadJson(std::string_view name) {
  auto text = LoadText(name);
  if (!text) return std::nullopt;
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    Log::Error(Str("Resource ", name, " is not valid JSON: ", e.what()));
    return std::nullopt;
  }
}

}  // namespace eng::resources
