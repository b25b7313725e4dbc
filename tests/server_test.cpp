// The leaderboard server ranks a game only once it has played its replay
// again: the same suite over the SQLite store and a PostgreSQL cluster.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "devtools/replay.hpp"
#include "platform/services/score_server.hpp"
#include "platform/ui/graphic.hpp"
#include "server_support.hpp"
#include "services/daily_deal.hpp"

using namespace cascade;
using namespace cascade::testsupport;

namespace {

std::string NewestReplay(const std::string& data) {
  const std::string folder = eng::files::Join(data, "replays");
  const std::vector<std::string> files = eng::files::List(folder);  // sorted, the last game's too
  return files.empty() ? "" : eng::files::ReadAll(eng::files::Join(folder, files.back())).value_or("");
}

void PlayTurns(Driver& d, int turns) {
  for (int t = 0; t < turns && d.game() && !d.game()->IsDeadEnd; ++t) {
    if (d.PopupOnScreen()) d.ClosePopup();
    d.Drag((t * 3) % 4);
    d.Settle();
  }
}

// The games the suite submits, played once through the driver as a player would.
struct Games {
  std::string daily;       // today's daily deal
  std::string otherDay;    // the daily deal of a closed day
  std::string regular[2];  // a new player's first two regular games, one after the other
};

const Games& Played() {
  static const Games games = [] {
    Games g;
    QuietLog quiet;
    TempDir dir("cascade-server-games");
    {
      Driver d(dir.path(), 5);
      ReplayRecorder recorder;
      // Each left for the menu with the app gone to the background first, so
      // the next one resumes it.
      d.Start();
      PlayTurns(d, 12);
      d.Pause(true);
      d.Menu();
      g.regular[0] = NewestReplay(dir.path());
      d.Start();
      PlayTurns(d, 9);
      d.Pause(true);
      d.Menu();
      g.regular[1] = NewestReplay(dir.path());
      EXPECT_TRUE(d.Daily());
      PlayTurns(d, 14);
      d.Menu();
      g.daily = NewestReplay(dir.path());
    }
    TempDir other("cascade-server-games");
    {
      Driver d(other.path(), 6);
      ReplayRecorder recorder;
      d.Start();
      DailyDeal::day = "2026-12-25";
      d.engine().LoadSceneNow("2_Game_Phone");
      d.Frames(1);
      d.Settle();
      if (d.PopupOnScreen()) d.ClosePopup();
      PlayTurns(d, 10);
      d.Menu();
      DailyDeal::day.clear();
      g.otherDay = NewestReplay(other.path());
    }
    return g;
  }();
  return games;
}

std::string Replace(const std::string& text, const std::string& pattern, const std::string& with) {
  return std::regex_replace(text, std::regex(pattern), with, std::regex_constants::format_first_only);
}

class Leaderboard : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      pg = std::make_unique<PgCluster>();
      ASSERT_TRUE(pg->started()) << "no throwaway PostgreSQL cluster (Debian's postgresql package)";
      db = pg->url();
    } else {
      db = dir / "board.db";
    }
    server = std::make_unique<ServerProcess>(db, std::vector<std::string>{"--player-limit", "4"});
    ASSERT_NE(server->port(), 0);
  }
  Reply Submit(const Player& p, const std::string& replay) { return Call(server->port(), "POST", "/v1/scores", p.Body(replay)); }
  Reply Get(const std::string& path) { return Call(server->port(), "GET", path); }

  TempDir dir{"cascade-board"};
  std::unique_ptr<PgCluster> pg;
  std::string db;
  std::unique_ptr<ServerProcess> server;
};

TEST_P(Leaderboard, RanksADailyDealPlayedThroughTheDriverOncePerDay) {
  const Games& g = Played();
  ASSERT_NE(g.daily.find("# daily " + DailyToday()), std::string::npos) << g.daily;
  EXPECT_EQ(Get("/v1/health").body["store"], GetParam());

  Player ann, bob;
  ann.name = "Ann";
  bob.name = "Bob-2";
  Reply first = Submit(ann, g.daily);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["rank"], 1);
  auto figures = ReplayFigures::Parse(g.daily.substr(g.daily.find("# expect ") + 9));
  ASSERT_TRUE(figures);
  EXPECT_EQ(first.body["score"], figures->score);
  EXPECT_EQ(first.body["share"], DailyShareLine(DailyToday(), figures->score, figures->highest));
  // One ranked attempt a day; another player's same game ranks beside it.
  EXPECT_EQ(Submit(ann, g.daily).status, 409);
  EXPECT_EQ(Submit(bob, g.daily).status, 200);

  Reply board = Get("/v1/boards/daily");
  ASSERT_EQ(board.status, 200);
  ASSERT_EQ(board.body["entries"].size(), 2u);
  EXPECT_EQ(board.body["entries"][0]["name"], "Ann");  // the earlier of equal scores first
  EXPECT_EQ(board.body["entries"][1]["rank"], 1);
  Reply around = Get("/v1/boards/daily/around?n=3&key=" + bob.key.publicKey);
  EXPECT_EQ(around.body["rank"], 1);
  EXPECT_EQ(around.body["entries"].size(), 2u);
  EXPECT_EQ(Get("/v1/boards/alltime").body["entries"].size(), 0u);
}

// A daily game quit midway and finished after the next launch ranks as one
// game: each part goes out as it is left and the next goes on where it
// stopped; the game's end closes it, and the practice game after it stays home.
TEST_P(Leaderboard, RanksADailyGameResumedAfterARelaunch) {
  QuietLog quiet;
  TempDir data("cascade-daily-resumed");
  auto& online = eng::ScoreServer::Get();
  int final = 0;
  std::string key;
  {
    Driver d(data.path(), 11);
    ReplayRecorder recorder;
    online.Configure(server->url());
    ASSERT_TRUE(d.Daily());
    PlayTurns(d, 12);
    ASSERT_TRUE(d.Relaunch(12));
    ASSERT_TRUE(d.Menu());
    ASSERT_TRUE(d.Daily());
    ASSERT_NE(d.game()->GetScore(), 0) << "the daily game did not resume";
    PlayTurns(d, 400);
    ASSERT_TRUE(d.game()->IsDeadEnd);
    d.Settle();
    final = d.game()->GetScore();
    ASSERT_TRUE(d.TapObject("NoThanksButton"));
    d.Settle();
    ASSERT_TRUE(d.Menu());
    ASSERT_TRUE(d.Daily());
    PlayTurns(d, 30);
    ASSERT_TRUE(d.Menu());
    EXPECT_TRUE(online.Drain(120));
    key = online.PlayerKey();
    online.Configure("");
  }
  Reply board = Get("/v1/boards/daily/around?key=" + key);
  EXPECT_EQ(board.body["rank"], 1) << board.body.dump();
  ASSERT_EQ(board.body["entries"].size(), 1u);
  EXPECT_EQ(board.body["entries"][0]["score"], final);

  // Each part stands only where the one before it was left.
  std::vector<std::string> daily;
  for (const std::string& name : eng::files::List(data / "replays"))
    if (auto text = eng::files::ReadAll(eng::files::Join(data / "replays", name));
        text && text->find("\n# daily ") != std::string::npos)
      daily.push_back(*text);
  ASSERT_EQ(daily.size(), 3u);
  Player other;
  EXPECT_EQ(Submit(other, daily[1]).status, 422);
  ASSERT_EQ(Submit(other, daily[0]).status, 200);
  Reply resumed = Submit(other, daily[1]);
  EXPECT_EQ(resumed.status, 200) << resumed.body.dump();
  EXPECT_EQ(resumed.body["score"], final);
  // Over, the game goes on nowhere.
  EXPECT_EQ(Submit(other, daily[1]).status, 422);
}

TEST_P(Leaderboard, AllTimeGamesChainFromANewPlayer) {
  const Games& g = Played();
  Player p;
  // The second game cannot come before the first: it starts where the first ended.
  EXPECT_EQ(Submit(p, g.regular[1]).status, 409);
  Reply first = Submit(p, g.regular[0]);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(Submit(p, g.regular[0]).status, 409);
  Reply second = Submit(p, g.regular[1]);
  ASSERT_EQ(second.status, 200) << second.body.dump();
  Reply board = Get("/v1/boards/alltime");
  ASSERT_EQ(board.body["entries"].size(), 1u);
  EXPECT_EQ(board.body["entries"][0]["score"], std::max(first.body["score"].get<int>(), second.body["score"].get<int>()));
  EXPECT_EQ(Get("/v1/boards/alltime/around?key=" + p.key.publicKey).body["rank"], 1);
}

TEST_P(Leaderboard, RefusesWhatItCannotPlayToTheClaimedEnd) {
  const Games& g = Played();
  Player forger;
  std::string otherSeed = "seed " + std::to_string(DailySeed("2026-12-25"));
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  Player signer;
  std::string forged = Player().Body(g.daily);
  forged.replace(forged.find(R"("key":")") + 7, 64, signer.key.publicKey);
  std::string badName = [&] { Player p; p.name = "<script>"; return p.Body(g.daily); }();
  // The driver's own deal written in, and the end it then plays to claimed:
  // only what a recording holds may play.
  std::string dealt = Replace(g.daily, R"(\nstart tutorial\n)", "\nstart tutorial\ndeal 10 10 10 10\n");
  {
    std::ostringstream out;
    dir.Write("dealt.txt", dealt);
    ReplayOptions options;
    options.file = dir / "dealt.txt";
    PlayReplay(options, out);
    const std::string ended = out.str().substr(out.str().find("ended at ") + 9);
    dealt = Replace(dealt, R"(# expect [^\n]*)", "# expect " + ended.substr(0, ended.find('\n')));
  }
  const Case cases[] = {
      {"a changed move", forger.Body(Replace(g.daily, R"(\ndrag 0\n)", "\ndrag 3\n")), 422},
      {"a changed claimed score", forger.Body(Replace(g.daily, R"(# expect score=(\d+))", "# expect score=9$1")), 422},
      {"another day's seed for today", forger.Body(Replace(g.otherDay, R"(# daily \S+)", "# daily " + DailyToday())), 422},
      {"a closed day", forger.Body(g.otherDay), 409},
      {"a forged signature", forged, 401},
      {"a name of markup", badName, 400},
      {"no JSON", "not json", 400},
      {"a body over the limit", std::string(300 * 1024, ' '), 413},
      {"a deal the driver made", Player().Body(dealt), 422},
  };
  for (const Case& c : cases) {
    Reply r = Call(server->port(), "POST", "/v1/scores", c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.dump();
    EXPECT_TRUE(r.status == 413 || r.body.contains("error")) << c.what;
  }
  EXPECT_EQ(Get("/v1/boards/daily").body["entries"].size(), 0u);

  // A flood from one player: past its share a minute, refused before it is played.
  Player flood;
  std::vector<int> statuses;
  for (int i = 0; i < 6; ++i) statuses.push_back(Submit(flood, "# not a replay\n").status);
  EXPECT_EQ(statuses, (std::vector<int>{422, 422, 422, 422, 429, 429}));
  EXPECT_EQ(Get("/v1/boards/daily?limit=100000").status, 400);
  EXPECT_EQ(Get("/v1/boards/weekly").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Stores, Leaderboard, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace

namespace {

// On a free port of 127.0.0.1, answering every submission with a page of HTML.
struct GarbageServer {
  GarbageServer() {
    http.Post("/v1/scores", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>oops</html>", "text/html");
    });
    port = http.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { http.listen_after_bind(); });
  }
  ~GarbageServer() {
    http.stop();
    serving.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  httplib::Server http;
  int port = 0;
  std::thread serving;
};

// What the game sends lives in the data folder until a server has taken it:
// one answering garbage leaves the queue as it was and the game playing; the
// real one, once configured, ranks every game in the order played.
TEST(LeaderboardClient, QueuesWhileTheServerAnswersGarbageAndSendsOnceItIsUp) {
  QuietLog quiet;
  TempDir dir("cascade-client");
  auto garbage = std::make_unique<GarbageServer>();
  auto& online = eng::ScoreServer::Get();
  {
    Driver d(dir.path(), 9);
    ReplayRecorder recorder;
    online.Configure(garbage->url());
    ASSERT_TRUE(d.Daily());
    PlayTurns(d, 8);
    d.Pause(true);
    d.Menu();
    ASSERT_TRUE(d.Start());
    PlayTurns(d, 6);
    d.Pause(true);
    d.Menu();
    EXPECT_FALSE(online.Drain(1));
    EXPECT_EQ(online.queued(), 2u);
    // Play goes on (and this game joins the queue when it is left).
    // Play goes on.
    ASSERT_TRUE(d.Start());
    EXPECT_TRUE(d.Drag(0));
  }
  garbage.reset();
  auto queue = nlohmann::json::parse(eng::files::ReadAll(dir / "leaderboard_queue.json").value_or(""), nullptr, false);
  ASSERT_TRUE(queue.is_array());
  EXPECT_EQ(queue.size(), 3u);

  TempDir boardDir("cascade-board");
  ServerProcess server(boardDir / "board.db");
  ASSERT_NE(server.port(), 0);
  eng::files::SetDataFolder(dir.path());
  online.Configure(server.url());
  EXPECT_TRUE(online.Drain(60));
  std::string key = online.PlayerKey();
  online.Configure("");
  Reply daily = Call(server.port(), "GET", "/v1/boards/daily/around?key=" + key);
  EXPECT_EQ(daily.body["rank"], 1) << daily.body.dump();
  ASSERT_EQ(daily.body["entries"].size(), 1u);
  EXPECT_EQ(daily.body["entries"][0]["name"], "Player " + key.substr(0, 4));
  EXPECT_EQ(Call(server.port(), "GET", "/v1/boards/alltime/around?key=" + key).body["rank"], 1);
  EXPECT_EQ(eng::files::ReadAll(dir / "leaderboard_queue.json"), "[]");
}

}  // namespace

namespace {

std::string ShownText(Driver& d, const std::string& node) {
  auto* go = d.engine().Find(node);
  auto* text = go ? go->GetComponent<eng::Text>() : nullptr;
  return text ? text->text : "";
}

// The menu's leaderboard as a player opens it: with no server it says so;
// with one, today's board with the player's daily game and its share line,
// even when opened before that game has ranked.
TEST(LeaderboardClient, TheMenuPanelShowsTheBoardsAndThePlayersDailyGame) {
  QuietLog quiet;
  TempDir dir("cascade-panel"), boardDir("cascade-board");
  auto& online = eng::ScoreServer::Get();
  Driver d(dir.path(), 4);
  ReplayRecorder recorder;
  online.Configure("");
  ASSERT_TRUE(d.Menu());
  ASSERT_TRUE(d.TapObject("MenuLeaderboardButton"));
  EXPECT_EQ(ShownText(d, "LeaderboardDailyText"), "No online leaderboard is set up.");
  d.TapObject("LeaderboardClose");

  // A regular game and then the daily wait in the queue for a server.
  {
    GarbageServer garbage;
    online.Configure(garbage.url());
    ASSERT_TRUE(d.Start());
    PlayTurns(d, 6);
    ASSERT_TRUE(d.Daily());
    PlayTurns(d, 10);
    ASSERT_TRUE(d.Menu());
    ASSERT_EQ(online.queued(), 2u);
  }
  ServerProcess server(boardDir / "board.db");
  ASSERT_NE(server.port(), 0);
  online.Configure(server.url());
  // Opened as the server takes the first: its boards are read before the daily
  // game has ranked, and read again once it has. Each board comes on its own
  // request: wait for both (bounded).
  ASSERT_TRUE(d.TapObject("MenuLeaderboardButton"));
  const std::string key = online.PlayerKey(), row = "1. Player " + key.substr(0, 4) + "  ";
  auto ranked = [&](const char* board) { return ShownText(d, board).rfind(row, 0) == 0; };
  for (int i = 0; i < 3000 && !(ranked("LeaderboardDailyText") && ranked("LeaderboardAllTimeText") &&
                                !ShownText(d, "LeaderboardShareText").empty());
       ++i) {
    d.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  online.Configure("");
  EXPECT_TRUE(ranked("LeaderboardDailyText")) << ShownText(d, "LeaderboardDailyText");
  EXPECT_EQ(ShownText(d, "LeaderboardShareText").rfind("Cascade daily " + DailyToday() + ": ", 0), 0u)
      << ShownText(d, "LeaderboardShareText");
  EXPECT_TRUE(ranked("LeaderboardAllTimeText")) << ShownText(d, "LeaderboardAllTimeText");
}

}  // namespace
