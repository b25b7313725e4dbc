#pragma once
// The theme list, the locked-theme panel and the theme unlock popup.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"
#include "popups/popup.hpp"

namespace eng {
class Text;
class Image;
class Button;
class Slider;
class RectTransform;
class GridLayoutGroup;
class ScrollRect;
class LocalizedText;
class Animator;
class GameObject;
}  // namespace eng

namespace cascade {

class Theme;
class ThemePanelItem;

// The localisation term naming a theme's unlock rule; empty for none and buy.
std::string ThemeRequirementTerm(const Theme& theme);
// The localisation term of a theme's name on screen: "ThemeName" + its ThemeName.
std::string ThemeNameTerm(const Theme& theme);
// Every "{X}" of text replaced by the rule's threshold in the short number form.
void SubstituteThreshold(std::string& text, const Theme* theme);

class ThemesPanel : public eng::Component {
 public:
  // A locked theme was tapped: the HUD shows what unlocks it.
  static inline eng::Event<const Theme&> OnLockedTheme;
  eng::Ref<eng::Text> UnlockText;
  eng::Ref<eng::RectTransform> Content;
  eng::PrefabRef ItemTemplate;
  std::vector<eng::Ref<ThemePanelItem>> ThemeItems;
  eng::Ref<eng::GridLayoutGroup> ItemGrid;
  // Shown while rows lie below the visible part of the list.
  eng::Ref<eng::ScrollRect> Scroll;
  eng::Ref<eng::GameObject> ScrollHint;

  void Update() override;
  bool MoreBelow() const;
  // Rebuilds the grid from the themes that are offered (null: none).
  void InitializeThemes(const std::vector<Theme>* themes);
  void DeleteUIContent();
  void Add(const Theme& theme);
  void AdjustContentSize();
  void UpdatePanel();
  void OnThemeClicked(ThemePanelItem& item);
};

class ThemePanelItem : public eng::Component {
 public:
  eng::Ref<eng::Image> ThemeIcon;
  eng::Ref<eng::Image> LockIcon;
  eng::Ref<eng::Image> SelectGlow;
  eng::Ref<eng::Image> Border;
  eng::Ref<eng::Text> Name;
  eng::Ref<eng::LocalizedText> NameLocalize;
  const Theme* theme = nullptr;  // the catalogue record it stands for

  void Start() override;
  void UpdateItem(const Theme& currentTheme);
};

class ThemeLockedPanel : public eng::Component {
 public:
  eng::Ref<eng::LocalizedText> RequirementLocalize;
  eng::Ref<eng::Image> ThemeIcon;
  eng::Ref<eng::Text> UnlockProgress;
  eng::Ref<eng::Slider> ProgressSlider;
  // The shop, for a theme that is bought: its button and the price on it.
  eng::Ref<eng::Button> BuyButton;
  eng::Ref<eng::Text> BuyPrice;
  const Theme* currentLockedTheme = nullptr;

  void Awake() override;
  void Show(const Theme* theme);
  void Close();
  // Pays the theme's price and unlocks it; nothing when the balance falls short.
  void Buy();
  void OnModifyLocalization(std::string& text);
};

class ThemeUnlockPanel : public ThemePopup {
 public:
  eng::Ref<eng::Image> Icon;
  eng::Ref<eng::Text> Objective;
  eng::Ref<eng::Text> Progress;
  eng::Ref<eng::GameObject> VFXContainer;
  eng::Ref<eng::LocalizedText> ObjectiveLocalize;
  eng::Ref<eng::Text> Name;  // which theme was won
  eng::Ref<eng::LocalizedText> NameLocalize;
  const Theme* currentTheme = nullptr;
  eng::Ref<eng::GameObject> currentVFX;
  eng::Ref<eng::Button> applyThemeBtn;
  eng::Ref<eng::Animator> anim;
  // The part that is shown and hidden (this object by default).
  eng::Ref<eng::GameObject> Container;

  void Awake() override;
  // Ignored while the popup is on screen: the queue sets the next theme again
  // before it shows the popup next.
  void Set(const Theme& theme) override;
  void Show() override;
  void Hide() override;
  void ApplyTheme();
  void OnModifyLocalization(std::string& text);
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace cascade
