// The main menu scene "1_Main_Menu": title, best score, play, the daily deal and the challenge list.
#include "app/global.hpp"
#include "app/level_manager.hpp"
#include "app/main_menu_gui.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/camera.hpp"
#include "platform/store/player_prefs.hpp"
#include "scenes/challenge_ui.hpp"
#include "scenes/currency_ui.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "services/remote_setting_modifier.hpp"
#include "themes/theme_components.hpp"
#include "themes/theme_selector.hpp"
#include "ui/leaderboard_panel.hpp"
#include "ui/settings_panel.hpp"

namespace cascade {

void BuildMainMenuScene(eng::Scene&) {
  auto& e = eng::engine();
  const SceneData data = SceneData::Load("main_menu");
  BuildAppRoot();
  e.CreateObject("ThemeSelector")->AddComponent<ThemeSelector>();
  BuildMainCamera(data["camera"]);
  BuildMenuDecal();
  BuildBannerBackground();
  e.CreateObject("RemoteSettingModifier")->AddComponent<RemoteSettingModifier>();
  e.CreateObject("EventSystem")->AddComponent<eng::EventSystem>();

  auto* menuObj = e.CreateObject("MainMenu");
  auto& menu = menuObj->AddComponent<MainMenuGUI>();
  auto& levels = menuObj->AddComponent<LevelManager>();
  // Both components sit on the same object, and the level manager gets its link to the menu here,
  // before BuildChallengeMenu receives the two.
  levels.m_mainMenuGUI = &menu;

  SceneData d = data["menu"];
  auto* root = ui::Fill(ui::MakeCanvas(d["canvas"]), "Root");
  auto& logo = root->AddComponent<GameLogo>();
  ui::Nodes nodes;
  ui::BuildNodes(root, d["root"], nodes);
  logo.Title = &nodes.Get<eng::Text>("Title");
  // Names are looked up among the nodes just built, so BuildNodes must come first. Without
  // logoCards the list is empty and the logo gets no cards.
  for (auto& card : d.Get<std::vector<std::string>>("logoCards")) logo.Cards.push_back(&nodes.Get<eng::Image>(card));
  std::string best = std::to_string(eng::PlayerPrefs::GetInt("HighScore", 0));
  // The score is captured by copy, so the rewrite does not lean on this function's local. Each
  // search resumes after the inserted digits, and 7 is the length of {SCORE}: with a best of 1200,
  // "Best {SCORE}" becomes "Best 1200".
  ui::Rewrite(nodes.Get<eng::LocalizedText>("Best"), [best](std::string& text) {
    for (auto at = text.find("{SCORE}"); at != std::string::npos; at = text.find("{SCORE}", at + best.size()))
      text.replace(at, 7, best);
  });
  // Clicks arrive after this function has returned, so the handlers hold a copy of the component's
  // pointer, not a reference to a local.
  MainMenuGUI* m = &menu;
  nodes.OnClick("PlayButton", [m] { m->LoadGameWithTheme(); });
  nodes.OnClick("DailyButton", [m] { m->PlayDaily(); });
  nodes.OnClick("ChallengesButton", [m] { m->ShowChallengesUI(); });
  nodes.OnClick("MenuThemesButton", [m] { m->LoadGameWithTheme(); });
  ui::ShareTextSize(*root, nodes, {"DailyButton", "ChallengesButton"});
  BuildMenuCurrency(nodes, data);
  BuildChallengeMenu(menu, levels);
  // After a wipe the menu is built again from the emptied store.
  BuildSettingsPanel(root, data["settings"], [m] { m->LoadGameWithTheme(); },
                     [] { eng::engine().LoadScene(kMainMenuScene); });
  // The panel is searched for only after BuildSettingsPanel has run; if none is found, the button
  // gets no handler here. The leaderboard below follows the same order.
  if (auto* settings = root->GetComponentInChildren<SettingsPanel>(true))
    nodes.OnClick("MenuSettingsButton", [settings] { settings->Show(); });
  BuildLeaderboardPanel(root, data["leaderboard"]);
  if (auto* board = root->GetComponentInChildren<LeaderboardPanel>(true))
    nodes.OnClick("MenuLeaderboardButton", [board] { board->Show(); });
  BuildConsentUi();
}

}  // namespace cascade
