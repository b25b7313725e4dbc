// The command language: the documented table is the driver's own, and the
// table's commands reach the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "devtools/driver.hpp"
#include "test_support.hpp"

using cascade::Driver;

namespace {

// usage -> does, from the rows of the table in docs/driver.md.
std::map<std::string, std::string> DocumentedCommands() {
  std::ifstream in(std::string(CASCADE_SOURCE_ASSETS) + "/../docs/driver.md");
  std::map<std::string, std::string> rows;
  const std::regex row(R"(^\| `([^`]+)` \| (.*) \|$)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row)) rows[m[1]] = m[2];
  }
  return rows;
}

TEST(DriverCommands, DocumentedTableMatchesTheDriversTable) {
  auto documented = DocumentedCommands();
  ASSERT_FALSE(documented.empty()) << "no command table found in docs/driver.md";
  std::map<std::string, std::string> table;
  for (auto& c : Driver::Commands()) {
    EXPECT_TRUE(table.emplace(c.usage, c.does).second) << "listed twice: " << c.usage;
  }
  EXPECT_EQ(documented, table);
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

// A drag can stop over a column with the finger down: the card is carried
// there until it is dropped on the column or carried back to its deck.
TEST(DriverCommands, AHeldDragDropsOrGoesBackToItsDeck) {
  cascade::testsupport::QuietLog quiet;
  cascade::testsupport::TempDir dir;
  Driver d(dir.path(), 3);
  std::ostringstream out;
  auto state = [&] {
    std::ostringstream s;
    d.Exec("state", s);
    return nlohmann::json::parse(s.str());
  };
  ASSERT_TRUE(d.Exec("start", out));
  const nlohmann::json before = state();
  EXPECT_FALSE(d.Exec("drop", out)) << "nothing held";

  ASSERT_TRUE(d.Exec("drag 1 hold", out));
  nlohmann::json held = state();
  ASSERT_FALSE(held["held"].is_null());
  EXPECT_EQ(held["held"]["face"], before["decks"][0]["cards"][0]["face"]);
  EXPECT_EQ(held["held"]["screen"], before["columns"][1]["screen"]) << "carried over the column";
  EXPECT_EQ(held["columns"], before["columns"]);
  EXPECT_FALSE(d.Exec("drag 2", out)) << "one finger holds it";

  ASSERT_TRUE(d.Exec("cancel", out));
  ASSERT_TRUE(d.Exec("settle", out));
  nlohmann::json back = state();
  EXPECT_TRUE(back["held"].is_null());
  EXPECT_EQ(back["columns"], before["columns"]);
  EXPECT_EQ(back["decks"], before["decks"]);

  ASSERT_TRUE(d.Exec("drag 1 hold", out));
  ASSERT_TRUE(d.Exec("drop", out));
  ASSERT_TRUE(d.Exec("settle", out));
  EXPECT_EQ(state()["columns"][1]["cards"].size(), 1u);
}

// A script line of bytes that are not UTF-8 is refused, and the state that
// quotes it in its log still prints as one line of JSON.
TEST(DriverCommands, TheStatePrintsOneJsonLineWhateverBytesItQuotes) {
  cascade::testsupport::QuietLog quiet;
  cascade::testsupport::TempDir dir;
  Driver d(dir.path());
  std::ostringstream out;
  EXPECT_FALSE(d.Exec("\xff\xfejunk \xc3", out));
  ASSERT_TRUE(d.Exec("state", out));
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  nlohmann::json s = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(s.is_discarded()) << text;
  bool quoted = false;
  for (auto& line : s["log"]) quoted = quoted || line.get<std::string>().find("\xef\xbf\xbdjunk") != std::string::npos;
  EXPECT_TRUE(quoted) << s["log"].dump();
}

}  // namespace
