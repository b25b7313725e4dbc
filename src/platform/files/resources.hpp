#pragma once
// Assets loaded by name from the assets folder.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::resources {

// Where assets may be, in the order they are tried.
struct AssetsPlace {
  std::string dir;
  std::string where;  // for the log: "CASCADE_ASSETS", "beside the executable", ...
};

// $CASCADE_ASSETS (when set), <exeDir>/assets (a build or unpacked copy),
// <exeDir>/<installed> (an installed tree: the path from the install's
// bindir to its datadir's cascade/, as the build was configured), then the
// source tree's assets (a build directory run in place). Empty arguments are
// left out.
std::vector<AssetsPlace> AssetsPlaces(const std::string& env, const std::string& exeDir,
                                      const std::string& sourceAssets, const std::string& installed);
// The game's icon PNG at side x side pixels, in the order to try: beside the
// executable (a build's icons/hicolor), then the installed tree's
// share/icons/hicolor (the path from the configured bindir).
std::vector<std::string> IconFiles(int side);
// A module of the game's (a shared library it loads when it needs it), in the
// order to try: beside the executable (a build folder), then the installed
// tree's (the path from the configured bindir to the libdir's cascade/).
std::vector<std::string> ModuleFiles(const std::string& file);
// The configured path from the installed executable to its assets:
// "../share/cascade", or "../share/games/cascade" in Debian's games layout.
const char* InstalledAssets();
// The first place that is a folder holding scene data; nullopt when none is.
std::optional<AssetsPlace> FirstAssetsPlace(const std::vector<AssetsPlace>& places);

// SetAssetsFolder, else the first of AssetsPlaces for this executable. The
// folder found is logged once, and finding none once as an error; then the
// answer is empty.
std::string AssetsFolder();
// An empty dir clears the override.
void SetAssetsFolder(std::string dir);
// "" when assets are found, else a line naming every place looked in.
std::string AssetsMissing();

// name is relative to the assets folder ("scenes/game.json"); absolute names and
// names with a ".." part are refused. Failures log and give nullopt.
std::optional<std::string> LoadText(std::string_view name);
// As LoadText, parsed; a parse error logs the parser's message and gives nullopt.
std::optional<nlohmann::json> LoadJson(std::string_view name);
// As LoadJson, kept parsed: while the file holds the same text the next call
// hands back the same tree without parsing it again (every scene load asks
// for its data). Failures log as LoadJson's and give null.
std::shared_ptr<const nlohmann::json> SharedJson(std::string_view name);

}  // namespace eng::resources
