// The board stands on the engine, the app root, the services and feedback
// only: nothing in src/board reaches a header of a floor above it, directly
// or through the floors below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(CASCADE_SOURCE_ASSETS).parent_path() / "src";

bool Above(const std::string& header) {
  static const std::set<std::string> upper{"progression", "themes", "ui", "challenges", "scenes", "devtools"};
  auto slash = header.find('/');
  return slash != std::string::npos && upper.count(header.substr(0, slash));
}

// Every header of the tree the file includes, followed through the floors it may use.
void Reach(const fs::path& file, std::set<std::string>& seen, std::set<std::string>& above) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string header = m[1];
    if (Above(header)) {
      above.insert(file.lexically_relative(kSource).string() + " -> " + header);
      continue;
    }
    if (!seen.insert(header).second || !fs::exists(kSource / header)) continue;
    Reach(kSource / header, seen, above);
  }
}

}  // namespace

TEST(BoardFloors, NothingInTheBoardReachesAFloorAboveIt) {
  ASSERT_TRUE(fs::is_directory(kSource / "board")) << kSource;
  std::set<std::string> seen, above;
  int files = 0;
  for (auto& e : fs::directory_iterator(kSource / "board")) {
    Reach(e.path(), seen, above);
    ++files;
  }
  EXPECT_GT(files, 10);
  for (auto& a : above) ADD_FAILURE() << a;
}
