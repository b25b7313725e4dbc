// The browser build's start: the engine on the page's canvas, the main menu,
// and the loop on animation frames. The page passes its query as arguments
// (web/pre.js): --seed N, --leaderboard URL.
//
// Only the driver build (CASCADE_WEB_DRIVER, the page tests and tools load)
// has the driver: there Module.cascadeRun(line) runs one driver command, as
// `cascade --headless` runs it, and returns its output. The first call leaves
// the live engine (quitting it, so it saves as the app does) and plays on a
// Driver's engine over the same data folder; the page then draws that engine
// every animation frame, as --screenshot draws it. The player's page has none
// of this: from its console no one can deal cards or mint diamonds.
#include <emscripten.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#if CASCADE_WEB_DRIVER
#include "devtools/driver.hpp"
#endif
#include "devtools/replay.hpp"
#include "platform/audio/audio.hpp"
#include "platform/backends/web/web_audio.hpp"
#include "platform/backends/web/web_backend.hpp"
#include "platform/backends/web/web_haptics.hpp"
#include "platform/backends/web/web_storage.hpp"
#include "platform/core/log.hpp"
#include "platform/services/haptics.hpp"
#include "platform/services/score_server.hpp"
#include "platform/store/player_prefs.hpp"
#include "scenes/game_assets.hpp"
#include "scenes/scenes.hpp"

namespace cascade {

namespace {

struct Page {
  eng::web::WebBackend backend;
  std::unique_ptr<eng::Engine> live;
#if CASCADE_WEB_DRIVER
  std::unique_ptr<Driver> driver;
#endif
  // Every regular game is written down, in the live game and the driver's alike.
  std::unique_ptr<ReplayRecorder> recorder;
  std::uint64_t seed = 0;
  bool quit = false;
};

Page* g_page = nullptr;

// The budget tool times a still board by having every frame drawn anew; the
// browser test compares a frame drawn in parts with the same drawn whole.
EM_JS(int, RedrawWanted, (), { return Module.cascadeRedraw ? 1 : 0; });

// Quits the live engine as the app quitting would (it saves) and lets it go.
void LeaveLiveEngine(Page& page) {
  if (!page.live) return;
  page.backend.Attach(nullptr);
  page.live->SendApplicationQuit();
  page.live.reset();
  eng::PlayerPrefs::Close();
  // The driver hears and feels nothing, as `cascade --headless` does: its
  // state then tells what was played.
  eng::Audio::Set(nullptr);
  eng::HapticsService::Reset();
}

bool Frame(Page& page) {
  if (RedrawWanted()) page.backend.renderer().Invalidate();
  // The online leaderboard's queue goes on whichever engine plays.
  eng::ScoreServer::Get().Pump();
#if CASCADE_WEB_DRIVER
  if (page.driver) {
    page.backend.DrawOnly(page.driver->engine());
    return true;
  }
#endif
  if (!page.live || page.quit) return false;
  if (!page.live->Step(page.backend)) {
    page.quit = true;
    LeaveLiveEngine(page);
    eng::Log::Info("Page: the app quit");
    return false;
  }
  return true;
}

std::uint64_t SeedFrom(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") != 0) continue;
    const std::string text = argv[i + 1];
    std::uint64_t seed = 0;
    auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (ec == std::errc() && at == text.data() + text.size()) return seed;
    eng::Log::Warning("Page: ?seed= wants a whole number from 0 to 18446744073709551615; dealing a new game");
  }
  // Each visit deals new games; ?seed=N repeats one.
  return std::random_device{}();
}

}  // namespace

}  // namespace cascade

#if CASCADE_WEB_DRIVER
EM_JS(void, CountFailure, (), { Module.cascadeFailed = (Module.cascadeFailed | 0) + 1; });

extern "C" EMSCRIPTEN_KEEPALIVE const char* cascade_run(const char* line) {
  using namespace cascade;
  static std::string result;
  result.clear();
  if (!g_page) return "error: the game has not started\n";
  Page& page = *g_page;
  std::ostringstream out;
  bool ok = false;
  try {
    if (!page.driver) {
      LeaveLiveEngine(page);
      page.driver = std::make_unique<Driver>("", page.seed);
      const eng::Vec2 size = page.backend.SyncCanvas(nullptr);
      page.driver->SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
      page.backend.renderer().Invalidate();
    }
    ok = page.driver->Exec(line ? line : "", out);
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "\n";
  }
  if (!ok) CountFailure();
  result = out.str();
  return result.c_str();
}
#endif

int main(int argc, char** argv) {
  using namespace cascade;
  eng::web::Storage::Begin();
  g_page = new Page;  // lives as long as the page
  Page& page = *g_page;
  page.seed = SeedFrom(argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--leaderboard") == 0) eng::ScoreServer::Get().Configure(argv[i + 1]);
  page.live = std::make_unique<eng::Engine>();
  page.recorder = std::make_unique<ReplayRecorder>();
  page.live->Seed(page.seed);
  // Back with nothing open stays in the game: the page is left by the browser's own means.
  page.live->SetQuitAllowed(false);
  if (!page.backend.Open("#canvas")) {
    EM_ASM({
      if (Module.setStatus) Module.setStatus("This browser cannot show the game (no WebGL 2).");
    });
    return 1;
  }
  page.backend.Attach(page.live.get());
  page.backend.SyncCanvas(page.live.get());
  eng::Audio::Set(std::make_unique<eng::web::WebAudioDevice>());
  eng::HapticsService::Set(std::make_unique<eng::web::WebHaptics>());
  RegisterGameAssets(*page.live);
  RegisterScenes(*page.live);
  page.live->LoadSceneNow(kMainMenuScene);
  page.backend.Loop([&page] { return Frame(page); });
  return 0;
}
