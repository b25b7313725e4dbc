#pragma once
// Decides when a one-time tutorial is due (the first game, two themes, the
// card refresh) and colours the tutorial panel with the theme.
#include "board/board_services.hpp"
#include "platform/core/object.hpp"
#include "popups/popup.hpp"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace cascade {

class Theme;

class TutorialManager : public BoardTutorials {
 public:
  eng::Ref<eng::Image> backgroundImage;
  eng::Ref<eng::Image> border;
  eng::Ref<eng::Text> tutorialText;
  eng::Ref<eng::Image> closeButtonBG;

  // Each true once its tutorial has been asked for on this install.
  static bool TutorialSeen();
  static bool ClassicSolitaireSeen();
  static bool HalloweenSeen();
  static bool CardRefreshSeen();

  void Start() override;
  void OnDestroy() override;

  void ShowTutorial(TutorialType type);
  // For the card refresh button's first press.
  void ShowCardRefreshTutorial() override { ShowTutorial(TutorialType::CardRefresh); }
  bool CardRefreshTutorialSeen() const override { return CardRefreshSeen(); }
  void OnThemeSet(const Theme& theme);

  bool FirstGameSeen() const override { return TutorialSeen(); }
  void ShowFirstGameTutorial() override { ShowTutorial(TutorialType::FirstGame); }
};

}  // namespace cascade
