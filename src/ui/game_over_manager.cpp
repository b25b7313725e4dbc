/*
 * Copies the stored score, best score and level colour into the lose screen's widgets. Start and
 * OnEnable both lead to Fill, which reads the player prefs, so new values must be stored before
 * the panel is shown.
 */
#include "ui/game_over_manager.hpp"

#include "app/global.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/ui/graphic.hpp"
#include "services/number_display.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

void GameOverManager::Start() { Fill(); }

// The shared pause/lose panel shows again and again; refresh it each time.
void GameOverManager::OnEnable() {
  // Until Start has run this does nothing, because Start fills the panel itself.
  if (started()) Fill();
}

void GameOverManager::Fill() {
  if (!Global::IsGameModeRegular()) return;
  auto culture = NumberCulture::Current();
  if (score) score->text = FormatIntegerN(eng::PlayerPrefs::GetInt("CurrentScore", 0), 0, culture);
  if (highScore) highScore->text = FormatIntegerN(eng::PlayerPrefs::GetInt("HighScore", 0), 0, culture);
  if (LevelBG)
    if (auto c = GUIMan::StoredLevelColor()) LevelBG->color = *c;
}

void GameOverManager::OnModifyLocalization(std::string& text) { GUIMan::OnModifyLevelLocalization(text); }

}  // namespace cascade
