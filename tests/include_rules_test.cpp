// The source tree's floors, checked by reading every #include under src/.
// Bottom first; a folder may include its own floor and the floors below it,
// and main.cpp and web_main.cpp, at the top, anything. Two folders of one
// floor do not include each other: one of them stands on the other. The engine layer
// (platform) knows no game folder at all. The desktop and the browser build
// the same sources but their own back-end: only each one's start (main.cpp,
// web_main.cpp) and the back-end itself name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

const std::vector<std::vector<std::string>> kFloors = {
    {"platform"},
    {"app", "services", "feedback"},
    {"board"},
    {"popups"},
    {"progression", "themes", "ui"},
    {"challenges"},
    {"scenes"},
    {"devtools"},
};
constexpr int kTop = 1000;  // files directly in src/ (main.cpp, web_main.cpp)

// The floor of a folder under src/ ("" for a file directly in src/); nothing
// for a folder on no floor.
std::optional<int> FloorOf(const std::string& folder) {
  if (folder.empty()) return kTop;
  for (std::size_t i = 0; i < kFloors.size(); ++i)
    if (std::find(kFloors[i].begin(), kFloors[i].end(), folder) != kFloors[i].end()) return static_cast<int>(i);
  return std::nullopt;
}

struct Include {
  std::string file;          // relative to src/
  std::string fileFolder;    // its first folder; "" directly in src/
  std::string target;        // as written
  std::string targetFolder;  // of the file it resolves to
};

// The first folder of a path under src, "" for a file directly in it.
std::string FolderOf(const fs::path& src, const fs::path& file) {
  fs::path rel = fs::relative(file, src);
  return std::distance(rel.begin(), rel.end()) > 1 ? rel.begin()->string() : "";
}

// Every quoted include under src that resolves to a file under src, beside
// the including file first, then from src (the include root).
std::vector<Include> ScanIncludes(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  const fs::path src = fs::canonical(root);
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& file = entry.path();
    const std::string ext = file.extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, kInclude)) continue;
      std::error_code ec;
      std::optional<fs::path> found;
      for (const fs::path& base : {file.parent_path(), src})
        if (fs::path p = fs::weakly_canonical(base / m[1].str(), ec); !found && !ec && fs::is_regular_file(p)) found = p;
      if (!found) continue;  // not ours (a system or library header)
      out.push_back({fs::relative(file, src).string(), FolderOf(src, file), m[1].str(), FolderOf(src, *found)});
    }
  }
  std::sort(out.begin(), out.end(), [](const Include& a, const Include& b) { return a.file < b.file; });
  return out;
}

// Why this include breaks the floors; nothing when it keeps them.
std::optional<std::string> Broken(const Include& inc) {
  std::optional<int> from = FloorOf(inc.fileFolder), to = FloorOf(inc.targetFolder);
  if (!from) return inc.file + ": folder " + inc.fileFolder + " is on no floor";
  if (!to) return inc.file + " includes " + inc.target + " from " + inc.targetFolder + ", on no floor";
  if (*to > *from) return inc.file + " includes " + inc.target + ", a floor above it";
  return std::nullopt;
}

// Each pair of folders of one floor that include each other, with one include
// each way: "a <-> b (a/x.cpp includes b/y.hpp; b/z.cpp includes a/w.hpp)".
std::vector<std::string> MutualOnOneFloor(const std::vector<Include>& all) {
  std::map<std::pair<std::string, std::string>, const Include*> first;
  for (const Include& inc : all) {
    if (inc.fileFolder == inc.targetFolder || inc.fileFolder.empty()) continue;
    std::optional<int> from = FloorOf(inc.fileFolder), to = FloorOf(inc.targetFolder);
    if (from && to && *from == *to) first.try_emplace({inc.fileFolder, inc.targetFolder}, &inc);
  }
  std::vector<std::string> out;
  for (const auto& [pair, inc] : first) {
    if (pair.first > pair.second) continue;
    auto back = first.find({pair.second, pair.first});
    if (back == first.end()) continue;
    out.push_back(pair.first + " <-> " + pair.second + " (" + inc->file + " includes " + inc->target + "; " +
                  back->second->file + " includes " + back->second->target + ")");
  }
  return out;
}

fs::path SourceRoot() { return fs::path(CASCADE_SOURCE_DIR) / "src"; }

// Direct includes only: with every one going down or across its own floor,
// nothing reaches above its floor through another file either.
TEST(IncludeRules, EveryFolderStandsOnItsFloorAndTheEngineKnowsNoGame) {
  std::vector<Include> all = ScanIncludes(SourceRoot());
  ASSERT_GT(all.size(), 100u) << "the scan found the sources";
  std::vector<std::string> engine, game;
  for (const Include& inc : all)
    if (auto why = Broken(inc)) (inc.fileFolder == "platform" ? engine : game).push_back(*why);
  EXPECT_EQ(engine, std::vector<std::string>{});
  EXPECT_EQ(game, std::vector<std::string>{});
}

TEST(IncludeRules, NoTwoFoldersOfOneFloorIncludeEachOther) {
  EXPECT_EQ(MutualOnOneFloor(ScanIncludes(SourceRoot())), std::vector<std::string>{});
  // The check itself, on includes made up for it.
  const std::vector<Include> made = {{"ui/hud.cpp", "ui", "themes/art.hpp", "themes"},
                                     {"themes/art.cpp", "themes", "ui/hud.hpp", "ui"},
                                     {"progression/level.cpp", "progression", "themes/art.hpp", "themes"},
                                     {"ui/hud.cpp", "ui", "board/card.hpp", "board"}};
  EXPECT_EQ(MutualOnOneFloor(made), std::vector<std::string>{"themes <-> ui (themes/art.cpp includes ui/hud.hpp; "
                                                             "ui/hud.cpp includes themes/art.hpp)"});
}

// The window back-ends and who may include them: a game file naming SDL
// would not build for the browser, nor one naming the web back-end on the desktop.
std::optional<std::string> CrossesBackends(const Include& inc) {
  static const std::pair<std::string, std::string> kOwners[] = {{"platform/backends/sdl/", "main.cpp"},
                                                                {"platform/backends/web/", "web_main.cpp"}};
  for (const auto& [backend, start] : kOwners) {
    const bool names = inc.target.starts_with(backend) || inc.target.find("/" + backend) != std::string::npos;
    if (names && inc.file != start && !inc.file.starts_with(backend))
      return inc.file + " includes " + inc.target + ", which only " + start + " may";
  }
  return std::nullopt;
}

TEST(IncludeRules, OnlyEachStartNamesItsWindowBackend) {
  std::vector<std::string> crossing;
  for (const Include& inc : ScanIncludes(SourceRoot()))
    if (auto why = CrossesBackends(inc)) crossing.push_back(*why);
  EXPECT_EQ(crossing, std::vector<std::string>{});
  EXPECT_TRUE(CrossesBackends({"board/card.cpp", "board", "platform/backends/sdl/sdl_audio.hpp", "platform"}));
  EXPECT_TRUE(CrossesBackends({"main.cpp", "", "platform/backends/web/web_audio.hpp", "platform"}));
  EXPECT_FALSE(CrossesBackends({"platform/backends/web/web_backend.cpp", "platform",
                                "platform/backends/web/web_audio.hpp", "platform"}));
}

// The scanner on a small tree of its own: both spellings of a path, each
// kind of break, and what is allowed.
TEST(IncludeRules, TheScanFindsEveryKindOfBreak) {
  cascade::testsupport::TempDir dir("cascade-floors");
  const fs::path src = fs::path(dir.path()) / "src";
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((src / file).parent_path());
    std::ofstream(src / file) << text;
  };
  write("platform/core/math.hpp", "#include <cmath>\n");
  write("platform/render/paint.cpp", "#include \"platform/core/math.hpp\"\n#include \"../../board/card.hpp\"\n");
  write("platform/render/shapes.hpp", "  #  include \"themes/art.hpp\"  // a game folder\n");
  write("board/card.hpp", "#include \"platform/core/math.hpp\"\n#include \"ui/hud.hpp\"\n#include \"not/there.hpp\"\n");
  write("themes/art.hpp", "#include \"board/card.hpp\"\n#include \"art_parts.hpp\"\n");
  write("themes/art_parts.hpp", "");
  write("ui/hud.hpp", "#include \"themes/art.hpp\"\n");
  write("tools/x.cpp", "#include \"board/card.hpp\"\n");
  write("main.cpp", "#include \"ui/hud.hpp\"\n#include \"tools/x.cpp\"\n");

  std::vector<std::string> broken;
  int kept = 0;
  for (const Include& inc : ScanIncludes(src)) {
    if (auto why = Broken(inc)) broken.push_back(*why);
    else ++kept;
  }
  std::sort(broken.begin(), broken.end());
  EXPECT_EQ(broken, (std::vector<std::string>{
                        "board/card.hpp includes ui/hud.hpp, a floor above it",
                        "main.cpp includes tools/x.cpp from tools, on no floor",
                        "platform/render/paint.cpp includes ../../board/card.hpp, a floor above it",
                        "platform/render/shapes.hpp includes themes/art.hpp, a floor above it",
                        "tools/x.cpp: folder tools is on no floor",
                    }));
  EXPECT_EQ(kept, 6) << "own floor, floors below, a neighbour by its short name, and main.cpp";
}

}  // namespace
