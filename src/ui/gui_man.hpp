#pragma once
// The game scene's interface: the rolling score, the pause and lose menus
// (one panel), and the second-chance panels.
#include <optional>
#include <string>
#include <vector>

#include "app/challenge_list.hpp"
#include "board/board_services.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Text;
class Image;
class GameObject;
class Canvas;
class Button;
class RectTransform;
}  // namespace eng

namespace eng {
class LocalizedText;
}  // namespace eng

namespace cascade {

class Theme;
class ThemeSelector;
class ThemesPanel;
class ThemeLockedPanel;
class DevPanel;
struct ThemeSettings;

class GUIMan : public BoardHud {
 public:
  eng::Ref<eng::GameObject> secondChance;
  eng::Ref<eng::GameObject> adFreeSecondChance;
  eng::Ref<eng::GameObject> buySecondChanceContainer;
  std::vector<eng::Ref<eng::Text>> scoreText;
  std::vector<eng::Ref<eng::Text>> highScoreText;
  float scoreSmoothDamp = 1;
  bool updateScore = false;
  bool scoreAnimating2048 = false;
  int currentScore = 0;
  int highScore = 0;
  int targetScore = 0;
  eng::Ref<eng::GameObject> menuPanel;
  eng::Ref<eng::GameObject> MenuIcons;
  eng::Ref<eng::Image> levelBG;
  eng::Ref<eng::Text> levelText;
  // The pause menu's title; the lose menu's stands on levelBG instead.
  eng::Ref<eng::GameObject> pauseTitle;
  // The first control of the pause and lose menus: it resumes the game when
  // paused, and after a game over starts the next one, which is then the
  // restart control's job too, so that one steps aside.
  eng::Ref<eng::LocalizedText> resumeCaption;
  eng::Ref<eng::GameObject> restartButton;
  // With restart aside the controls spread evenly over the room it leaves.
  eng::Ref<eng::RectTransform> resumeButton;
  static constexpr float kLoseResumeDrop = 25, kLoseBottomLift = 65;
  // Texts drawn on levelBG: dark or light, whichever reads on the level's colour.
  std::vector<eng::Ref<eng::Text>> levelBGTexts;
  // The lose menu's mark for a game that reached the best score.
  eng::Ref<eng::GameObject> newBest;
  // Theme UI and screen aspect; their operations are in gui_man_themes.cpp.
  eng::Ref<eng::Canvas> mainCanvas;
  eng::Ref<eng::RectTransform> gamePanel;
  eng::Ref<eng::RectTransform> pauseBottomButtons;
  eng::Ref<eng::GameObject> multiplierAlt;
  eng::Ref<::cascade::ThemesPanel> ThemesPanel;
  eng::Ref<eng::GameObject> ThemesContainer;
  eng::Ref<::cascade::ThemeLockedPanel> ThemeLockedPanel;
  eng::Ref<ThemeSelector> themeSelector;
  const ThemeSettings* themeSettings = nullptr;
  std::vector<eng::Ref<eng::GameObject>> BackgroundUI;
  eng::Ref<eng::GameObject> tutorialPanel;
  eng::Ref<DevPanel> devPanel;  // the developer panel, when the scene has one
  eng::Ref<eng::GameObject> CrossPromo;
  eng::Ref<eng::Button> InfoBtn, SoundBtn, LeaderboardBtn, GdprBtn;
  std::vector<eng::Ref<eng::Button>> menuButtons;
  bool displayMenu = false;
  eng::Ref<eng::Button> vibrationBtn;
  std::string vibrationHighSprite = "VibrationHigh", vibrationLowSprite = "VibrationLow",
              vibrationOffSprite = "VibrationOff";
  eng::Ref<eng::Button> soundBtn;
  std::string sfxOn = "SoundOn", sfxOff = "SoundOff";
  eng::Ref<eng::GameObject> m_timerContainer;
  eng::Ref<eng::Text> m_timerText;
  eng::Ref<eng::GameObject> highscore;
  eng::Ref<eng::GameObject> inGameCurrency;
  // The challenge list and its info panel, inside ChallengesUIContainer.
  eng::Ref<ChallengeList> ChallengesPanel;
  eng::Ref<eng::GameObject> ChallengesUIContainer;
  eng::Ref<eng::GameObject> ParticleSystemPosition;
  eng::Ref<eng::GameObject> currentParticleSystem;

  void Start() override;
  void Update() override;

  void UpdateScore(int newScore) { UpdateScore(newScore, newScore); }
  void UpdateScore(int newScore, int newHighScore) override;
  void ScoreAnimation2048() override;
  void DisplayPauseMenu(bool displayMenu);
  void DisplayLoseMenu() override;
  // Names the menu's first control for a pause or for a game over.
  void MenuFor(bool gameOver);
  void DisplaySecondChance(bool display) override { Show(secondChance, display); }
  void AdFreeDisplaySecondChance(bool display) override { Show(adFreeSecondChance, display); }
  void BuyDisplaySecondChance(bool display) override { Show(buySecondChanceContainer, display); }
  void ToggleDisplayMenu();
  void UpdateButton();
  void CheckVibrationEnabled();
  void CycleVibration();
  void ToggleSound();
  void RestartBGM();
  void MenuVibrate();
  void DisplayCrossPromo(bool status);
  void DisplayGDPR();
  void DisplayLeaderBoard();
  void DisplayTutorial(bool display);
  void DisplayChallengesUI(bool display);
  void DisplayChallengeInfoPanel(Challenge* challenge);
  void DisplayDevPanel(bool display);
  void TurnOffGameCurrencyUI() { Show(inGameCurrency, false); }
  void OnThemeSet(const Theme& theme);
  // The "{LEVEL}" substitution in the lose menu's level text.
  static void OnModifyLevelLocalization(std::string& text);
  // The colour stored under "LevelColor", when there is a readable one.
  static std::optional<eng::Color> StoredLevelColor();
  // A regular game ended on a score that reached the stored best.
  static bool ReachedBest();
  void DisplayThemeUI(bool display);
  void CloseThemeUI();
  void DisplayThemeLockedPanel(const Theme& theme);
  // Applies the "AspectRatioSettings" entry for this screen; nothing without the asset.
  void ModifyCanvasAspect();

 private:
  bool menuSpread_ = false;  // the lose menu's spacing is applied
  static void Show(eng::Ref<eng::GameObject>& go, bool on);
  // Start-step share of the themes: selector, theme list, the theme UI on request.
  void StartThemes();
};

}  // namespace cascade
