// The command language: the README's table is the driver's own, and the
// table's commands reach the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "devtools/driver.hpp"
#include "test_support.hpp"

using cascade::Driver;

namespace {

// usage -> does, from the rows of the README's "Headless commands" table.
std::map<std::string, std::string> ReadmeCommands() {
  std::ifstream in(std::string(CASCADE_SOURCE_ASSETS) + "/../README.md");
  std::map<std::string, std::string> rows;
  bool inSection = false;
  const std::regex row(R"(^\| `([^`]+)` \| (.*) \|$)");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) inSection = line == "## Headless commands";
    std::smatch m;
    if (inSection && std::regex_match(line, m, row)) rows[m[1]] = m[2];
  }
  return rows;
}

TEST(DriverCommands, ReadmeTableMatchesTheDriversTable) {
  auto readme = ReadmeCommands();
  ASSERT_FALSE(readme.empty()) << "no command table found in the README";
  std::map<std::string, std::string> table;
  for (auto& c : Driver::Commands()) {
    EXPECT_TRUE(table.emplace(c.usage, c.does).second) << "listed twice: " << c.usage;
  }
  EXPECT_EQ(readme, table);
}

TEST(DriverCommands, HelpListsEveryCommandAndUnknownOnesFail) {
  cascade::testsupport::QuietLog quiet;
  cascade::testsupport::TempDir dir;
  Driver d(dir.path());
  std::ostringstream out;
  EXPECT_TRUE(d.Exec("help", out));
  for (auto& c : Driver::Commands()) EXPECT_NE(out.str().find(c.usage), std::string::npos) << c.usage;
  EXPECT_FALSE(d.Exec("juggle 3", out));
  EXPECT_TRUE(d.Exec("# a comment", out));
  std::istringstream script("start\nstate\nquit\nstate\n");
  std::ostringstream printed;
  EXPECT_EQ(d.RunScript(script, printed), 0);
  // One state line: reading stops at quit.
  std::string text = printed.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
