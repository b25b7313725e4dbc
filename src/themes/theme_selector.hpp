#pragma once
// Holds the theme in force, paints the scene with it and tells everything
// themed when it changes. Also keeps the list of unlocked themes.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "board/board_services.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "themes/theme.hpp"
#include "themes/ui_module.hpp"

namespace eng {
class Camera;
class Text;
class Image;
class SpriteRenderer;
class TextMesh;
}  // namespace eng

namespace cascade {

struct ThemeSettings {
  std::vector<Theme> Themes;
  std::string defaultThemeUID;
  bool UnlockAllThemes = false;

  // The theme with that UID; an unknown UID gives the default theme (logged),
  // and nothing only when the default itself is missing.
  const Theme* GetTheme(const std::string& themeUID) const;
  const Theme* GetDefaultTheme() const { return GetTheme(defaultThemeUID); }

  static ThemeSettings FromJson(const nlohmann::json& j);
  // Loads the "ThemeSettings" catalogue; a broken or absent file gives a
  // built-in default theme so the game still draws.
  static ThemeSettings Load();
};

class ThemeSelector : public BoardThemes {
 public:
  // Background elements take PrimaryColor, foreground ones SecondaryColor.
  std::vector<eng::Ref<eng::Text>> textBG;
  std::vector<eng::Ref<eng::Image>> imageBG;
  std::vector<eng::Ref<eng::SpriteRenderer>> spriteRenderBG;
  std::vector<eng::Ref<eng::TextMesh>> meshTextBG;
  std::vector<eng::Ref<eng::TextMesh>> richTextBG;
  std::vector<eng::Ref<eng::Text>> richTextUIBG;
  std::vector<eng::Ref<eng::Text>> textFG;
  std::vector<eng::Ref<eng::Image>> imageFG;
  std::vector<eng::Ref<eng::SpriteRenderer>> spriteRenderFG;
  std::vector<eng::Ref<eng::TextMesh>> meshTextFG;
  std::vector<eng::Ref<eng::TextMesh>> richTextFG;
  std::vector<eng::Ref<eng::Text>> richTextUIFG;
  eng::Ref<eng::Camera> Camera;
  ThemeSettings themeSettings;
  std::optional<Theme> currentTheme;
  const Theme* defaultTheme = nullptr;
  std::string saveKey = "Theme";
  // Raised 0.01 s after every SetTheme, with the current theme.
  eng::Event<const Theme&> OnThemeSet;
  std::vector<std::string> unlockedThemes;
  bool UnlockAllThemes = false;
  bool refreshTheme = false;
  std::string currentSceneName;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetTheme(const Theme& theme);
  // The merged theme; built from the stored selection on first use.
  const Theme& GetCurrentTheme();
  // What the board draws with, from the merged theme.
  const BoardLook& CurrentLook() override;
  void OnLookSet(std::function<void(const BoardLook&)> fn, const eng::Object* owner) override;
  // Re-applies the current theme at the next frame tick, once per frame.
  void Refresh() { refreshTheme = true; }
  void AddModule(UIModule& uiMod);
  void RemoveModule(UIModule& uiMod);

  const Theme* GetTheme(const std::string& themeUID) const { return themeSettings.GetTheme(themeUID); }
  // Never null for callers: a catalogue without its default theme gives a
  // built-in one.
  const Theme& GetDefaultTheme() const;
  const ThemeSettings& GetThemeSettings() const { return themeSettings; }
  bool ThemeUnlocked(const Theme& theme) const;
  // Records every theme whose rule is met now; regular games only.
  void CheckNewThemeUnlocked() override;
  // Records the theme as won (stored at once) and shows its unlock popup;
  // false when it was already.
  bool Unlock(const Theme& theme);
  static bool IsNewUnlockedTheme(const Theme& theme);

  // Builds currentTheme from a record with every unset value filled.
  void GenerateCurrentTheme(const Theme& newTheme);
  // The merge itself: newTheme over the default theme d.
  static Theme Merge(const Theme& newTheme, const Theme& d);
  // What the board's cards read of a merged theme.
  static BoardLook LookOf(const Theme& t);

 private:
  eng::Routine DelayedThemeInvoke();
  void PaintLists(const Theme& theme);
  void PaintBanner(const Theme& theme);
  BoardLook look_;  // of currentTheme, rebuilt with it
};

}  // namespace cascade
