#include "ui/gui_man.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/global.hpp"
#include "app/singleton.hpp"
#include "board/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/ui.hpp"
#include "services/number_display.hpp"
#include "ui/popup_manager.hpp"

namespace cascade {

eng::Event<bool> GUIMan::OnPause;

void GUIMan::Show(eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void GUIMan::Start() {
  if (Global::instance) Global::instance->GUIMan = this;
  ModifyCanvasAspect();
  Show(menuPanel, false);
  Show(MenuIcons, false);
  if (levelBG) levelBG->gameObject()->SetActive(false);
  StartThemes();
}

void GUIMan::Update() {
  if (updateScore) UpdateScore(targetScore, targetScore);
}

void GUIMan::UpdateScore(int newScore, int newHighScore) {
  updateScore = true;
  targetScore = newScore;
  highScore = std::max(highScore, newHighScore);
  float t = std::clamp(eng::time().deltaTime * scoreSmoothDamp, 0.0f, 1.0f);
  currentScore = static_cast<int>(static_cast<float>(currentScore) +
                                  static_cast<float>(targetScore - currentScore) * t);
  if (std::abs(targetScore - currentScore) <= 1) {
    updateScore = false;
    currentScore = targetScore;
    highScore = std::max(highScore, targetScore);
  }
  for (auto& t : scoreText)
    if (t) t->text = ToDisplay(currentScore);
  for (auto& t : highScoreText)
    if (t) t->text = ToDisplay(std::max(currentScore, highScore));
}

void GUIMan::ScoreAnimation2048() {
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
  if (gm && gm->GameEnded()) {
    gm->RestartGame();
    return;
  }
  auto* popups = Singleton<PopupManager>::instance();
  if (displayMenu && popups && !popups->CanPause()) return;
  Show(menuPanel, displayMenu);
  Show(MenuIcons, displayMenu);
  OnPause.Invoke(displayMenu);
}

void GUIMan::DisplayLoseMenu() {
  if (levelBG) {
    std::string stored = eng::PlayerPrefs::GetString("LevelColor", "");
    auto j = nlohmann::json::parse(stored, nullptr, false);
    if (j.is_object())
      levelBG->color = {j.value("r", 1.0f), j.value("g", 1.0f), j.value("b", 1.0f), j.value("a", 1.0f)};
    levelBG->gameObject()->SetActive(true);
  }
  Show(menuPanel, true);
  Show(MenuIcons, true);
}

}  // namespace cascade
