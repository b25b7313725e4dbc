// The main menu scene "1_Main_Menu": title, best score, play and challenges.
#include "app/global.hpp"
#include "app/level_manager.hpp"
#include "app/main_menu_gui.hpp"
#include "platform/render/camera.hpp"
#include "platform/store/player_prefs.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "themes/theme_components.hpp"
#include "themes/theme_selector.hpp"

namespace cascade {

void BuildMainMenuScene(eng::Scene&) {
  auto& e = eng::engine();
  BuildAppRoot();
  e.CreateObject("ThemeSelector")->AddComponent<ThemeSelector>();
  auto* camObj = e.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->transform().localPosition = {0, 0, -10};
  camObj->AddComponent<eng::Camera>().orthographicSize = 9.6f;
  camObj->AddComponent<eng::GradientBackground>().SetEnabled(false);  // themes with a gradient turn it on
  BuildMenuDecal();
  BuildBannerBackground();
  e.CreateObject("EventSystem")->AddComponent<eng::EventSystem>();

  auto* menuObj = e.CreateObject("MainMenu");
  auto& menu = menuObj->AddComponent<MainMenuGUI>();
  auto& levels = menuObj->AddComponent<LevelManager>();
  levels.m_mainMenuGUI = &menu;

  auto* canvas = ui::MakeCanvas("Menu Canvas", 0);
  auto* root = ui::Fill(canvas, "Root");
  eng::Color white = eng::Color::White();
  auto& logo = root->AddComponent<GameLogo>();
  logo.Title = &ui::MakeText(root, "Title", "CASCADE", 150, white, {{0.5f, 0.72f}, {0, 0}, {1000, 200}});
  ThemeFG(ui::MakeText(root, "Tagline", "merge the cards, clear the 2048", 44, {1, 1, 1, 0.7f},
                       {{0.5f, 0.72f}, {0, -140}, {1000, 80}}));
  // Four little cards under the title, in the card colours.
  const char* faces[] = {"2", "4", "8", "16"};
  eng::Color tints[] = {{0.36f, 0.75f, 0.92f, 1}, {0.3f, 0.76f, 0.54f, 1}, {0.61f, 0.77f, 0.24f, 1},
                        {0.99f, 0.91f, 0.3f, 1}};
  for (int i = 0; i < 4; ++i) {
    auto& card = ui::MakeImage(root, std::string("Logo Card ") + faces[i], "CardBody", tints[i],
                               {{0.5f, 0.55f}, {(i - 1.5f) * 170, 0}, {140, 186}});
    logo.Cards.push_back(&card);
    ThemeBG(ui::MakeText(card.gameObject(), "Face", faces[i], 60, white, {{0.5f, 0.5f}, {0, 0}, {140, 186}}));
  }
  ThemeFG(ui::MakeText(root, "Best", "BEST " + std::to_string(eng::PlayerPrefs::GetInt("HighScore", 0)), 52,
                       {1, 1, 1, 0.85f}, {{0.5f, 0.42f}, {0, 0}, {900, 80}}));
  MainMenuGUI* m = &menu;
  ThemeButton(ui::MakeButton(root, "PlayButton", {0.3f, 0.76f, 0.54f, 1}, "Play", "PLAY",
                             {{0.5f, 0.3f}, {0, 0}, {560, 170}}, [m] { m->LoadGameWithTheme(); }),
              ButtonRole::play);
  ThemeButton(ui::MakeButton(root, "ChallengesButton", {0.23f, 0.27f, 0.38f, 1}, "Challenges", "CHALLENGES",
                             {{0.5f, 0.3f}, {0, -220}, {560, 140}}, [m] { m->ShowChallengesUI(); }),
              ButtonRole::challenges);
}

}  // namespace cascade
