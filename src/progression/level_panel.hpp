#pragma once
// The level bar of the HUD and the popup shown after a level-up.
#include <string>
#include <vector>

#include "board/card_type.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"
#include "popups/popup.hpp"

namespace eng {
class Text;
class Image;
class Slider;
class Animator;
class GameObject;
class LocalizedText;
class Transform;
}  // namespace eng

namespace cascade {

class Theme;

// One frame of a progress bar that eases up towards its target and drops at
// once; false when it has arrived.
bool EaseBarUp(eng::Slider& bar, float target, float damping);

class LevelPanel : public eng::Component {
 public:
  eng::Ref<eng::Text> CurrentLevel;
  eng::Ref<eng::Text> NextLevel;
  eng::Ref<eng::Image> CurrentImage;
  eng::Ref<eng::Image> NextImage;
  eng::Ref<eng::Slider> Progress;
  eng::Ref<eng::Image> ProgressBackground;
  eng::Ref<eng::Image> ProgressImage;
  float damping = 2;
  bool updating = false;
  float target = 0;
  // Discs inside the badges; they take the bar's background colour so the
  // numbers read on every level colour.
  std::vector<eng::Ref<eng::Image>> BadgeFills;

  void Update() override;
  void SetCurrentLevel(int level, eng::Color current, eng::Color next);
  void SetCurrentLevel(int level, eng::Color current, eng::Color next, eng::Color bgColor, eng::Color uiColor);
};

class LevelUpPanel : public CardPopup {
 public:
  eng::Ref<eng::Text> TitleText;
  eng::Ref<eng::Text> BodyText;
  eng::Ref<eng::Text> PowerUpText;
  eng::Ref<eng::Image> BodyImage;
  eng::Ref<eng::Image> BodyBorder;
  eng::Ref<eng::Image> IconBorder;
  eng::Ref<eng::Image> PowerUpIcon;
  eng::Ref<eng::Animator> anim;
  eng::PrefabRef ExplosionTemplate;
  bool showAd = false;
  eng::Ref<eng::LocalizedText> localize;
  // The card's name on PowerUpText, by term, in the player's language.
  eng::Ref<eng::LocalizedText> PowerUpName;
  // The visible part; the panel's own object stays active so its start step
  // and theme subscription run before the first level-up.
  eng::Ref<eng::GameObject> Container;
  // Where explosions are made (an interface effect needs a canvas parent).
  eng::Ref<eng::GameObject> ExplosionParent;
  std::string ShowState = "LevelUp Show";
  // The new level's number in the icon frame when the level brings no card.
  eng::Ref<eng::Text> LevelNumber;
  eng::Ref<eng::Image> CloseOutline;
  eng::Ref<eng::Image> CloseFill;
  eng::Ref<eng::Image> CloseIcon;
  // The body's inner shade of the level colour, which the texts sit on.
  float BodyShade = 1;

  void Start() override;
  void OnDestroy() override;

  void SetData(CardType type, bool showAdAfter);
  void SetCard(CardType type, bool showAdAfter) override { SetData(type, showAdAfter); }
  void Show() override;
  void Hide() override;
  void ThemeUpdate(const Theme& theme);
  void PlayExplosion();
  // The texts' ink on a level colour: the theme's when it reads there (4.5:1).
  static eng::Color TextInk(const Theme& theme, eng::Color levelColor, float shade);
  struct PanelColors {
    eng::Color bg, ui, border;
  };
  // The theme's level-up colours, its own two where it sets none.
  static PanelColors Colors(const Theme& theme);

 private:
  void FitInk();
  eng::Color textInk_ = eng::Color::White();
};

}  // namespace cascade
