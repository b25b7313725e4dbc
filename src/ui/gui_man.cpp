/*
 * Drives the game scene's HUD: the rolling score and best, the pause and lose menus, the menu
 * buttons and the panels over the board. Start puts the panels in their opening state and takes
 * the current score from GameManager; from then on Update keeps calling UpdateScore until the
 * shown number reaches its target. Both menus share menuPanel, so MenuFor has to arrange it for a
 * pause or a game over before it is shown. The sound and vibration controls change their manager's
 * setting, then call UpdateButton, which redraws the icons from it.
 */
#include "ui/gui_man.hpp"
#include "platform/files/json_number.hpp"

#include "platform/i18n/localized_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/board_rules.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/ui.hpp"
#include "services/number_display.hpp"
#include "popups/popup_manager.hpp"
#include "board/templates.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/services/leaderboard.hpp"
#include "platform/services/publisher.hpp"
#include "progression/level_challenge.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "ui/dev_panel.hpp"

namespace cascade {

void GUIMan::Show(eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void GUIMan::Start() {
  if (Global::instance) {
    Global::instance->GUIMan = this;
    BoardHud::registered = this;
  }
  ThemesPanel::OnLockedTheme.Subscribe([this](const Theme& theme) { DisplayThemeLockedPanel(theme); }, this);
  ModifyCanvasAspect();
  Show(menuPanel, false);
  Show(MenuIcons, false);
  Show(newBest, false);
  if (levelBG) levelBG->gameObject()->SetActive(false);
  StartThemes();
  // UpdateButton walks this list, so it has to be filled before the first call below.
  menuButtons = {InfoBtn, SoundBtn, vibrationBtn, LeaderboardBtn, GdprBtn};
  // The privacy control opens the game's own consent panel, which every player
  // may use whether or not the consent rules oblige us to ask: greyed out where
  // they did not apply, it read as a control that does nothing.
  if (GdprBtn) GdprBtn->interactable = true;
  UpdateButton();
  // A promotion the last scene showed (the lose menu's, before a restart) goes too.
  DisplayCrossPromo(false);
  Show(tutorialPanel, false);
  Show(ChallengesUIContainer, false);
  if (ChallengesPanel) ChallengesPanel->InitializeAll();
  CheckVibrationEnabled();
  if (devPanel) devPanel->CheckDebugMode();
  if (Global::IsGameModeChallenge()) {
    // No best score in a challenge; the clock only where there is one.
    Show(highscore, false);
    Show(m_timerContainer, LevelChallenge::current && LevelChallenge::current->IsTimeChallenge());
    Invoke("TurnOffGameCurrencyUI", [this] { TurnOffGameCurrencyUI(); }, 0.3f);
  } else {
    Show(m_timerContainer, false);
  }
  if (Global::Themes()) {
    Global::Themes()->OnThemeSet.Subscribe([this](const Theme& t) { OnThemeSet(t); }, this);
  }
  // The game may have started first and found no HUD to show its score and
  // best (a resumed game showed 0 and 0): take both from it now.
  if (GameManager* gm = GameManager::instance.get()) UpdateScore(gm->GetScore(), gm->highScore);
}

void GUIMan::ToggleDisplayMenu() {
  displayMenu = !displayMenu;
  UpdateButton();
}

namespace {
void SetIcon(eng::Button* b, const std::string& sprite) {
  if (!b) return;
  if (auto* icon = b->gameObject()->transform().Find("Icon"))
    if (auto* img = icon->gameObject()->GetComponent<eng::Image>()) img->sprite = sprite;
}
}  // namespace

void GUIMan::UpdateButton() {
  if (vibrationBtn && Global::Vibrations()) {
    auto v = Global::Vibrations()->vibrationSetting;
    SetIcon(vibrationBtn.get(), v == VibrationManager::VibrationSetting::off   ? vibrationOffSprite
                                : v == VibrationManager::VibrationSetting::low ? vibrationLowSprite
                                                                               : vibrationHighSprite);
  }
  for (auto& b : menuButtons)
    if (b) b->gameObject()->SetActive(displayMenu);
  if (soundBtn && Global::Sounds())
    SetIcon(soundBtn.get(), Global::Sounds()->playSFX ? sfxOn : sfxOff);
  // LeaderboardBtn is in menuButtons too, so the loop may have just switched it on; this line must
  // follow the loop to keep it hidden.
  if (LeaderboardBtn) LeaderboardBtn->gameObject()->SetActive(false);
}

void GUIMan::CheckVibrationEnabled() {
  auto* v = Global::Vibrations();
  if (v && !v->CanVibrate() && vibrationBtn) vibrationBtn->gameObject()->SetActive(false);
}

void GUIMan::CycleVibration() {
  if (Global::Vibrations()) Global::Vibrations()->CycleVibration();
  UpdateButton();
}

void GUIMan::ToggleSound() {
  if (Global::Sounds()) Global::Sounds()->ToggleSound();
  UpdateButton();
}

void GUIMan::RestartBGM() {
  if (Global::Sounds()) Global::Sounds()->RestartBGM();
}

void GUIMan::MenuVibrate() {
  if (Global::Vibrations()) Global::Vibrations()->VibrateMenu();
}

void GUIMan::DisplayCrossPromo(bool status) {
  auto& sdk = eng::PublisherSdk::Get();
  if (status) {
    Show(CrossPromo, true);
    sdk.ShowCrossPromo();
  } else {
    sdk.HideCrossPromo();
    Show(CrossPromo, false);
  }
}

void GUIMan::DisplayGDPR() {
  DisplayCrossPromo(false);
  // The consent panel may report back after this HUD is gone, so the callback holds a Ref and
  // tests it instead of using a bare this.
  eng::Ref<GUIMan> self = this;
  eng::PublisherSdk::Get().OpenConsentSettings([self] {
    if (self) self->DisplayCrossPromo(true);
  });
}

void GUIMan::DisplayLeaderBoard() { eng::LeaderboardService::Get().ShowLeaderboard(); }

void GUIMan::DisplayTutorial(bool display) {
  Show(tutorialPanel, display);
  DisplayCrossPromo(!display);
}

void GUIMan::DisplayChallengesUI(bool display) {
  Show(ChallengesUIContainer, display);
  if (ChallengesPanel) {
    if (display)
      ChallengesPanel->Show();
    else
      ChallengesPanel->Hide();
  }
  DisplayCrossPromo(!display);
}

void GUIMan::DisplayChallengeInfoPanel(Challenge* challenge) {
  if (ChallengesPanel) ChallengesPanel->ShowInfo(challenge);
}

void GUIMan::DisplayDevPanel(bool display) {
  if (!devPanel) return;
  if (display)
    devPanel->Show();
  else
    devPanel->Hide();
  // IsShown is asked after the call instead of relying on display, so the promotion follows the
  // state the panel really ended in.
  DisplayCrossPromo(!devPanel->IsShown());
}

void GUIMan::OnThemeSet(const Theme& theme) {
  // The old effect goes before anything else, so a theme without a ParticleSystem, or one whose
  // template is not found, ends with no effect rather than the last theme's.
  if (currentParticleSystem) eng::engine().Destroy(currentParticleSystem.get());
  currentParticleSystem.reset();
  if (theme.ParticleSystem.empty() || !ParticleSystemPosition) return;
  if (auto tmpl = Templates::Find(theme.ParticleSystem))
    currentParticleSystem = eng::engine().Instantiate(tmpl, ParticleSystemPosition->transform().position());
}

void GUIMan::OnModifyLevelLocalization(std::string& text) {
  if (text.empty()) return;
  std::string level = std::to_string(eng::PlayerPrefs::GetInt("Level", 1));
  // 7 is the length of "{LEVEL}". The search resumes behind the inserted number, so several marks
  // are replaced in one pass: at level 12, "{LEVEL} / {LEVEL}" becomes "12 / 12".
  for (std::size_t at = text.find("{LEVEL}"); at != std::string::npos; at = text.find("{LEVEL}", at + level.size()))
    text.replace(at, 7, level);
}

void GUIMan::Update() {
  if (updateScore) UpdateScore(targetScore, targetScore);
}

// Moves the shown score one step towards newScore and leaves updateScore set while there is still
// way to go, so that Update repeats the step each frame. With t at 0.5 a score going from 0 to 100
// shows 50, then 75.
void GUIMan::UpdateScore(int newScore, int newHighScore) {
  updateScore = true;
  targetScore = newScore;
  highScore = std::max(highScore, newHighScore);
  // Capped at 1 so that a long frame lands on the target instead of overshooting it.
  float t = std::clamp(eng::time().deltaTime * scoreSmoothDamp, 0.0f, 1.0f);
  // In double: from a loaded INT_MIN to any score the int difference overflows.
  const double gap = static_cast<double>(targetScore) - currentScore;
  currentScore = ClampToInt(currentScore + gap * t);
  // Within one point the score snaps to the target and the rolling stops; the steps shrink with
  // the gap and would otherwise end in fractions that an int cannot hold.
  if (std::fabs(static_cast<double>(targetScore) - currentScore) <= 1) {
    updateScore = false;
    currentScore = targetScore;
    highScore = std::max(highScore, targetScore);
  }
  // The score rolls through every value on its way (and the best with it,
  // once passed): drawn from the digit sheet, not a new string texture per step.
  for (auto& t : scoreText)
    if (t) {
      t->digitSheet = true;
      t->text = ToDisplay(currentScore);
    }
  for (auto& t : highScoreText)
    if (t) {
      t->digitSheet = true;
      t->text = ToDisplay(std::max(currentScore, highScore));
    }
}

void GUIMan::ScoreAnimation2048() {
  // A second call during the pulse is dropped, since two sequences would pull at the same scale;
  // the flag is released when the sequence completes.
  if (scoreAnimating2048 || scoreText.empty() || !scoreText[0]) return;
  scoreAnimating2048 = true;
  auto& tr = scoreText[0]->transform();
  eng::tween::Sequence(this)
      .Append(eng::tween::Scale(tr, {1.15f, 1.15f, 1.15f}, 0.06f))
      .Append(eng::tween::Scale(tr, {1, 1, 1}, 0.06f))
      .OnComplete([this] { scoreAnimating2048 = false; });
}

void GUIMan::DisplayPauseMenu(bool displayMenu) {
  auto* gm = GameManager::instance.get();
  // After a game over either value of displayMenu restarts the game, and no pause event is sent.
  if (gm && gm->GameEnded()) {
    gm->RestartGame();
    return;
  }
  auto* popups = Singleton<PopupManager>::instance();
  // Only opening can be refused, and before anything is touched: the menu, the promotion and the
  // OnPause listeners stay as they were.
  if (displayMenu && popups && !popups->CanPause()) return;
  if (displayMenu) MenuFor(false);
  Show(menuPanel, displayMenu);
  Show(MenuIcons, displayMenu);
  DisplayCrossPromo(displayMenu);
  OnPause.Invoke(displayMenu);
}

std::optional<eng::Color> GUIMan::StoredLevelColor() {
  // With exceptions off, unreadable text parses to a discarded value, which is not an object, so
  // the caller gets nullopt and can keep its own colour.
  auto j = nlohmann::json::parse(eng::PlayerPrefs::GetString("LevelColor", ""), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto channel = [&](const char* key) { return eng::NumberOr(j, key, 1.0f, "LevelColor"); };
  return eng::Color{channel("r"), channel("g"), channel("b"), channel("a")};
}

bool GUIMan::ReachedBest() {
  if (!Global::IsGameModeRegular()) return false;
  int score = eng::PlayerPrefs::GetInt("CurrentScore", 0);
  // Equalling the best counts, so 500 against a stored 500 is true; the test for a score above 0
  // keeps 0 against 0 from being celebrated.
  return score > 0 && score >= eng::PlayerPrefs::GetInt("HighScore", 0);
}

namespace {
// Level colours run from pale yellow to deep blue, and themes bring their own.
eng::Color ReadableOn(eng::Color c) {
  // Weighted brightness, green counting most. A pale yellow {1, 1, 0.5} gives about 0.94, above
  // 0.6, and takes the dark text; a blue {0.1, 0.2, 0.8} gives about 0.24 and takes white.
  float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return luma > 0.6f ? eng::Color{0.1f, 0.12f, 0.18f, 1} : eng::Color::White();
}
}  // namespace

void GUIMan::MenuFor(bool gameOver) {
  if (resumeCaption) resumeCaption->SetTerm(gameOver ? "PlayAgain" : "Resume");
  Show(restartButton, !gameOver);
  // The offsets below are relative, so applying the same state twice would push the controls
  // further each time; menuSpread_ remembers which state they are in. A bottom row at y 100 goes
  // to 165 on a game over and back to 100 for a pause.
  if (gameOver == menuSpread_) return;
  const float way = gameOver ? 1.0f : -1.0f;
  if (resumeButton) resumeButton->anchoredPosition.y -= way * kLoseResumeDrop;
  if (pauseBottomButtons) pauseBottomButtons->anchoredPosition.y += way * kLoseBottomLift;
  menuSpread_ = gameOver;
}

void GUIMan::DisplayLoseMenu() {
  MenuFor(true);
  if (levelBG) {
    // Without a stored colour levelBG keeps the one it has. The texts are matched to whichever
    // colour it ends up with, so this comes before them.
    if (auto c = StoredLevelColor()) levelBG->color = *c;
    for (auto& t : levelBGTexts)
      if (t) t->color = ReadableOn(levelBG->color);
    levelBG->gameObject()->SetActive(true);
  }
  Show(pauseTitle, false);
  bool best = ReachedBest();
  Show(newBest, best);
  if (best && newBest) {
    auto& tr = newBest->transform();
    tr.localScale = {0.2f, 0.2f, 1};
    eng::tween::Sequence(this)
        .Append(eng::tween::Scale(tr, {1.15f, 1.15f, 1}, 0.25f))
        .Append(eng::tween::Scale(tr, {1, 1, 1}, 0.12f));
  }
  Show(menuPanel, true);
  DisplayCrossPromo(true);
  Show(MenuIcons, true);
}

}  // namespace cascade
