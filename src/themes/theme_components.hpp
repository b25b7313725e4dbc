#pragma once
// Small components that apply theme values of their own: menu button
// colours, the background decoration, the menu logo and the banner strip.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Button;
class Image;
class Graphic;
class Text;
class SpriteRenderer;
}  // namespace eng

namespace cascade {

class Theme;

class ButtonTheme : public eng::Component {
 public:
  eng::Ref<eng::Image> playBG, playIcon;
  eng::Ref<eng::Image> restartBG, restartIcon;
  eng::Ref<eng::Image> themeBG, themeIcon;
  eng::Ref<eng::Image> shopBG, shopIcon;
  eng::Ref<eng::Image> challengesBG, challengesIcon;
  // Our buttons also carry a caption, drawn in the icon's colour.
  eng::Ref<eng::Text> playCaption, restartCaption, themeCaption, shopCaption, challengesCaption;

  void OnEnable() override;
  void Start() override;
  void UpdateTheme(const Theme& theme);
};

class BackgroundDecalModifier : public eng::Component {
 public:
  std::vector<eng::Ref<eng::SpriteRenderer>> SpriteRenderers;
  std::vector<eng::Ref<eng::Image>> Images;

  void Start() override;
  void OnThemeSet(const Theme& theme);
};

// Colours the menu logo once, at its start step.
class GameLogo : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Image>> Cards;
  eng::Ref<eng::Image> Image48;
  eng::Ref<eng::Graphic> Title;  // an image or, in our menu, the title text

  void Start() override;
};

// For scene builders: colours a button made by ui::MakeButton (its face,
// "Icon" and "Caption") as the menu button of that role.
enum class ButtonRole { play, restart, theme, shop, challenges };
ButtonTheme& ThemeButton(eng::Button& button, ButtonRole role);

// Keeps the banner strip alive across scene loads; a second one removes itself.
class BannerBackgroundDontDestroy : public eng::Component {
 public:
  static inline eng::Ref<BannerBackgroundDontDestroy> instance;
  void Awake() override;
};

}  // namespace cascade
