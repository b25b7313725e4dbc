// Card and multiplier effects, played through the real game headless: the
// 2048 burst and its flight to the score, bursts' lifetimes, the chain label,
// the multiplier badge, and undo against a 2048's multiplier animation.
#include <gtest/gtest.h>

#include "board_support.hpp"
#include "test_support.hpp"

#include <memory>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "devtools/class_state.hpp"
#include "devtools/driver.hpp"
#include "platform/core/engine.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/render/renderers.hpp"
#include "platform/store/player_prefs.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "progression/explosion.hpp"
#include "progression/level_system.hpp"
#include "progression/multiplier.hpp"
#include "progression/particle_attractor.hpp"
#include "themes/theme_selector.hpp"
#include "ui/gui_man.hpp"

using namespace cascade;
using nlohmann::json;

namespace {

using testsupport::ColumnValues;

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { Launch(); }
  void TearDown() override { driver_.reset(); }
  // A new install's first game.
  void Launch() {
    driver_.reset();
    ResetClassState();
    temp_ = std::make_unique<testsupport::TempDir>("cascade-effects");
    driver_ = std::make_unique<Driver>(temp_->path(), 7);
    testsupport::StartPlainGame(d());
  }
  Driver& d() { return *driver_; }
  GameManager& gm() { return *driver_->game(); }
  CardMultiplierAlt& badge() { return *d().engine().FindObjectOfType<CardMultiplierAlt>(); }

  // A 1024 in column 0 and a 1024 to drop on it.
  void Drop2048() {
    d().SetDeals({1, 2, 1, 2, 1, 2}, {});
    ASSERT_TRUE(d().SetBoard({",10", ",3", "", ""}, {",-1", ",-1", "", ""}, ",10,1", ",-1,-1"));
    ASSERT_TRUE(d().Drag(0));
  }

  // The 2048's burst: the one whose particles may fly.
  ParticleAttractor* FlyingBurst() {
    for (auto* a : d().engine().FindObjectsOfType<ParticleAttractor>())
      if (a->AttractionEnabled) return a;
    return nullptr;
  }

  testsupport::QuietLog quiet_;
  std::unique_ptr<testsupport::TempDir> temp_;
  std::unique_ptr<Driver> driver_;
};

}  // namespace

// ---------------------------------------------------------------- the 2048 burst

// With the flight on, the particles carry the celebration to the score: one
// shake of the multiplier as the first sets off, score pulses while any fly,
// and no raise of the multiplier. Without it the badge's animation raises it.
TEST_F(EffectsTest, The2048BurstFliesToTheScoreOrTheBadgeRaisesTheMultiplier) {
  for (bool vfx : {true, false}) {
    SCOPED_TRACE(vfx ? "flying to the score" : "badge animation");
    Launch();
    gm().play.VFX2048MergeWithScore = vfx;
    GUIMan* hud = Global::Hud();
    ASSERT_NE(hud, nullptr);
    Drop2048();

    int shakes = 0, framesFlying = 0, pulsesWhileFlying = 0, still = 0;
    bool wasShaking = false, wasPulsing = false, reached = false;
    float firstFlightShake = -1;
    eng::Ref<ParticleAttractor> pull;
    eng::Vec3 target;
    for (int f = 0; f < 120 * 8; ++f) {
      d().Frames(1);
      if (!pull && (pull = FlyingBurst())) target = pull->Target;
      bool shaking = gm().IsMultiplierAnimating();
      if (shaking && !wasShaking) ++shakes;
      wasShaking = shaking;
      bool pulsing = hud->scoreAnimating2048;
      int flying = pull ? pull->flying() : 0;
      if (flying > 0) {
        ++framesFlying;
        if (firstFlightShake < 0) firstFlightShake = shaking ? 1.0f : 0.0f;
        if (pulsing && !wasPulsing) ++pulsesWhileFlying;
      }
      wasPulsing = pulsing;
      // Once nothing has flown for a while, whatever is left sits on the score.
      still = framesFlying > 0 && flying == 0 ? still + 1 : 0;
      if (still == 12 && pull->system->particleCount() > 0) {
        for (const auto& p : pull->system->particles()) EXPECT_LE(eng::Vec3::Distance(p.position, target), 0.01f);
        reached = true;
      }
    }
    json s = d().State();
    if (vfx) {
      EXPECT_GT(framesFlying, 0);
      EXPECT_EQ(shakes, 1);
      EXPECT_EQ(firstFlightShake, 1.0f) << "the shake starts with the first particle's flight";
      EXPECT_GT(framesFlying, 30);
      // Each 0.12 s pulse is asked again while particles still fly.
      EXPECT_GE(pulsesWhileFlying, framesFlying / 20);
      EXPECT_TRUE(reached);
      EXPECT_EQ(s["multiplier"], 1);
      EXPECT_NEAR(target.y, 8.35f, 0.5f) << "the score label's world position";
    } else {
      EXPECT_EQ(framesFlying, 0);
      EXPECT_EQ(shakes, 0);
      EXPECT_EQ(s["multiplier"], 2);
      EXPECT_EQ(s["effects"]["multiplierBadge"]["text"], "x2");
    }
    EXPECT_FALSE(hud->scoreAnimating2048);
    EXPECT_EQ(s["effects"]["explosions"].size(), 0u) << "every burst has gone";
  }
}

TEST_F(EffectsTest, AnExplosionRemovesItselfAfterFourSecondsWhateverItsParticles) {
  auto tmpl = Templates::Find("CardExplosion");
  ASSERT_TRUE(tmpl);
  auto* go = d().engine().Instantiate(tmpl, {1, 2, 0});
  auto* ex = go->GetComponent<Explosion>();
  ASSERT_NE(ex, nullptr);
  ex->particle->startLifetime = 10;
  ex->particle->lifetimeRandomness = 0;
  ex->Explode({0.2f, 0.6f, 0.9f, 1}, false);
  eng::Ref<eng::GameObject> ref(go);
  d().Seconds(3.9f);
  ASSERT_TRUE(ref);
  json burst = d().State()["effects"]["explosions"][0];
  EXPECT_GT(burst["particles"].get<int>(), 0);
  EXPECT_FLOAT_EQ(burst["color"][2].get<float>(), 0.9f);
  EXPECT_FALSE(burst["attractors"][0]["AttractionEnabled"].get<bool>()) << "a merge's burst stays where it is";
  d().Seconds(0.2f);
  EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- the chain label

TEST_F(EffectsTest, AChainLabelReadsItsValueOnTheCardColourRisesAndGoes) {
  gm().SpawnMultiplier(3, {0, 0, 0});
  auto labels = d().engine().FindObjectsOfType<Multiplier>();
  ASSERT_EQ(labels.size(), 1u);
  Multiplier* label = labels[0];
  eng::Ref<Multiplier> ref(label);
  const auto& colors = Global::Themes()->GetCurrentTheme().CardColors;
  ASSERT_FALSE(colors.empty());
  eng::Color want = colors[3 % colors.size()];

  d().Seconds(1.5f);
  json l = d().State()["effects"]["chainLabels"][0];
  EXPECT_EQ(l["text"], "3 x");
  EXPECT_NEAR(l["backing"][0].get<float>(), want.r, 1e-5f);
  EXPECT_NEAR(l["backing"][2].get<float>(), want.b, 1e-5f);
  EXPECT_NEAR(l["backing"][3].get<float>(), 0.5f, 0.02f) << "fading over its last second";
  EXPECT_NEAR(l["position"][1].get<float>(), 0.75f, 0.02f);

  // The palettes: dark, then back to light.
  const auto light = label->lightModeColors;
  label->SetDarkMode();
  EXPECT_EQ(label->backing->color, label->darkModeColors[1]);
  label->SetDarkMode();
  EXPECT_EQ(label->frame->color, light[0]);
  EXPECT_EQ(label->backing->color, light[1]);
  EXPECT_EQ(label->score->color, light[2]);

  d().Seconds(0.45f);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(label->transform().position().y, 0.975f, 0.02f);
  d().Seconds(0.1f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(d().State()["effects"]["chainLabels"].empty());
}

// ---------------------------------------------------------------- the badge

TEST_F(EffectsTest, TheBadgeHidesAtOneShowsX2AfterARaiseAndStoresItOnlyInARegularGame) {
  for (auto mode : {eGameMode::regular, eGameMode::challenge}) {
    SCOPED_TRACE(mode == eGameMode::regular ? "regular" : "challenge");
    eng::PlayerPrefs::SetInt("Multiplier", 5);
    Global::GameMode = mode;
    badge().SetMultiplier(1);
    json b = d().State()["effects"]["multiplierBadge"];
    EXPECT_FALSE(b["shown"].get<bool>());
    badge().IncrementMultiplier();
    b = d().State()["effects"]["multiplierBadge"];
    EXPECT_TRUE(b["shown"].get<bool>());
    EXPECT_EQ(b["text"], "x2");
    EXPECT_EQ(badge().body->color, gm().lvlSys->GetCurrentLevelColor());
    EXPECT_EQ(eng::PlayerPrefs::GetInt("Multiplier", 0), mode == eGameMode::regular ? 2 : 5);
  }
  Global::GameMode = eGameMode::regular;
}

// ---------------------------------------------------------------- undo against the 2048

// The raise and the refill land when the badge turns edge-on; an undo before
// that restored the board and kept both, so the same 2048 could be played
// again with every charge.
TEST_F(EffectsTest, UndoWaitsOutTheMultiplierAnimationOfA2048) {
  gm().AddUndo();
  gm().AddUndo();
  Drop2048();
  for (int i = 0; i < 120 * 6 && !gm().Multiplier2048Running(); ++i) d().Frames(1);
  ASSERT_TRUE(d().State()["effects"]["multiplier2048Running"].get<bool>());
  ASSERT_TRUE(d().TapObject("UndoButton"));
  json s = d().State();
  EXPECT_EQ(s["undoAvailable"], 2) << "refused, the charge kept";
  EXPECT_TRUE(ColumnValues(s["columns"][0]).empty());

  ASSERT_TRUE(d().Settle());
  EXPECT_EQ(d().State()["multiplier"], 2);
  // At rest the undo goes back before the 2048, with the multiplier it had then.
  ASSERT_TRUE(d().TapObject("UndoButton"));
  ASSERT_TRUE(d().Settle());
  s = d().State();
  EXPECT_EQ(s["undoAvailable"], 1);
  EXPECT_EQ(ColumnValues(s["columns"][0]), std::vector<int>{10});
  EXPECT_EQ(s["multiplier"], 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Multiplier", 0), 1);
}

// A move made while the badge still turns takes no snapshot of its own, as a
// move during a merge chain: one taken then would hold the multiplier from
// before the raise beside the cleared column.
TEST_F(EffectsTest, AMoveDuringTheMultiplierAnimationUndoesWithThe2048) {
  gm().AddUndo();
  Drop2048();
  for (int i = 0; i < 120 * 6 && !gm().Multiplier2048Running(); ++i) d().Frames(1);
  ASSERT_TRUE(gm().Multiplier2048Running());
  ASSERT_TRUE(d().Drag(2));
  ASSERT_TRUE(d().Settle());
  ASSERT_EQ(d().State()["multiplier"], 2);
  ASSERT_TRUE(d().TapObject("UndoButton"));
  ASSERT_TRUE(d().Settle());
  json s = d().State();
  EXPECT_EQ(ColumnValues(s["columns"][0]), std::vector<int>{10});
  EXPECT_TRUE(ColumnValues(s["columns"][2]).empty());
  EXPECT_EQ(s["multiplier"], 1);
}
