// The game on the file store (the web build's): what one launch leaves, the
// next one sees; a damaged preferences file costs the preferences only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devtools/driver.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/store/preference_store.hpp"
#include "test_support.hpp"

namespace cascade {
namespace {

using nlohmann::json;
using Format = eng::PreferenceStore::Format;

class FileStoreScenario : public ::testing::Test {
 protected:
  void SetUp() override { eng::PreferenceStore::SetFormat(Format::File); }
  void TearDown() override {
    eng::files::SetPersistHook(nullptr);
    d.reset();
    eng::PreferenceStore::ClearFormat();
  }
  void Boot() { d = std::make_unique<Driver>(dir.path(), 5); }
  // What a player would notice changed between launches.
  static json Seen(json s) {
    json out;
    for (const char* key : {"columns", "score", "highScore", "totalScore", "level", "experience", "multiplier",
                            "theme", "saveFiles", "undoAvailable"})
      out[key] = s[key];
    out["sound"] = {s["sound"]["playBGM"], s["sound"]["playSFX"]};
    return out;
  }
  void PlaySomeMoves() {
    d->SetDeals({1, 1, 1, 1, 1, 1}, {});
    for (int column : {0, 0, 0, 0, 1, 1}) {
      ASSERT_TRUE(d->Drag(column));
      ASSERT_TRUE(d->Settle());
    }
  }

  testsupport::TempDir dir{"cascade-file-store"};
  testsupport::QuietLog quiet;
  std::unique_ptr<Driver> d;
};

TEST_F(FileStoreScenario, TheNextLaunchSeesTheSamePreferencesAndSavedGame) {
  Boot();
  ASSERT_TRUE(d->Start());
  PlaySomeMoves();
  // Going to the background saves the game: the browser's copy is flushed
  // once the save file is written.
  bool flushedWithSave = false;
  eng::files::SetPersistHook([&] { flushedWithSave = flushedWithSave || eng::files::Exists(dir / "MainSave.sav"); });
  eng::files::Remove(dir / "MainSave.sav");
  d->Pause(true);
  d->Pause(false);
  eng::files::SetPersistHook(nullptr);
  EXPECT_TRUE(flushedWithSave);
  const json before = Seen(d->State());
  ASSERT_GT(before["score"].get<int>(), 0) << before.dump();
  ASSERT_TRUE(before["saveFiles"]["MainSave"].get<bool>());

  ASSERT_TRUE(d->Relaunch(5));
  EXPECT_EQ(Seen(d->State()), before);
  EXPECT_TRUE(eng::files::Exists(dir / "prefs.json"));
  EXPECT_FALSE(eng::files::Exists(dir / "prefs.db"));
  EXPECT_EQ(eng::PlayerPrefs::Store().path(), dir / "prefs.json");
}

TEST_F(FileStoreScenario, ADamagedPreferencesFileIsSetAsideAndTheSavedGameStays) {
  Boot();
  ASSERT_TRUE(d->Start());
  PlaySomeMoves();
  const json before = d->State();
  d.reset();  // quits, saving

  auto saved = eng::files::ReadAll(dir / "MainSave.sav");
  ASSERT_TRUE(saved);
  const std::string junk = "{\"prefs\": [{\"key\": \"Level\", \"type\": \"int\", \"valu";
  ASSERT_TRUE(eng::files::AtomicWrite(dir / "prefs.json", junk));
  eng::LogCapture log;
  Boot();
  eng::PlayerPrefs::Store();  // the first launch step that opens it
  EXPECT_EQ(log.Count("Preference store unreadable"), 1);
  EXPECT_EQ(eng::files::ReadAll(dir / "prefs.json.broken"), junk);
  EXPECT_EQ(eng::files::ReadAll(dir / "MainSave.sav"), saved) << "opening the store touches no save";
  ASSERT_TRUE(d->Start());
  EXPECT_EQ(d->State()["columns"], before["columns"]);
  EXPECT_EQ(log.Count("Preference store unreadable"), 1);
}

// Plays nothing but says it does, so the music must really be made.
class AudibleDevice : public eng::SilentAudioDevice {
 public:
  bool silent() const override { return false; }
};

TEST_F(FileStoreScenario, WithoutThreadsTheMusicIsMadeAndPlays) {
  testsupport::NoThreads noThreads;
  eng::Audio::Set(std::make_unique<AudibleDevice>());
  Boot();
  ASSERT_TRUE(d->Start());
  d->Frames(3);
  auto* device = eng::Audio::Silent();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Count("music"), 1);
  bool looping = false;
  for (const auto& p : device->played()) looping = looping || (p.clip == "music" && p.loop);
  EXPECT_TRUE(looping);
  d.reset();
  eng::Audio::Set(nullptr);
}

}  // namespace
}  // namespace cascade
