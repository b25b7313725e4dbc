#pragma once
// Assets loaded by name from the assets folder.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng::resources {

// SetAssetsFolder, then $CASCADE_ASSETS, then an "assets" folder beside the
// executable or one or two levels above it, then the source tree's assets.
std::string AssetsFolder();
// An empty dir clears the override.
void SetAssetsFolder(std::string dir);

// name is relative to the assets folder ("scenes/game.json"); absolute names and
// names with a ".." part are refused. Failures log and give nullopt.
std::optional<std::string> LoadText(std::string_view name);
// As LoadText, parsed; a parse error logs the parser's message and gives nullopt.
std::optional<nlohmann::json> LoadJson(std::string_view name);

}  // namespace eng::resources
