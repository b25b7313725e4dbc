#pragma once
// Holds the theme in force and tells everything themed when it changes.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "themes/theme.hpp"

namespace cascade {

struct ThemeSettings {
  std::vector<Theme> Themes;
  std::string defaultThemeUID;
  bool UnlockAllThemes = false;

  // The theme with that UID, or nothing.
  const Theme* GetTheme(const std::string& uid) const;
  const Theme& GetDefaultTheme() const;
  // Loads the "ThemeSettings" catalogue; a broken or absent file gives a
  // built-in default theme so the game still draws.
  static ThemeSettings Load();
};

class ThemeSelector : public eng::Component {
 public:
  // Raised 0.01 s after every SetTheme, once however often it was called.
  eng::Event<const Theme&> OnThemeSet;

  void Awake() override;
  void Start() override;

  void SetTheme(const Theme& theme);
  const Theme& GetCurrentTheme() const { return current_; }
  const Theme& GetDefaultTheme() const { return settings_.GetDefaultTheme(); }
  const ThemeSettings& settings() const { return settings_; }

  // The record merged over the default theme: every unset value falls back.
  static Theme GenerateCurrentTheme(const Theme& record, const Theme& fallback);

 private:
  ThemeSettings settings_;
  Theme current_;
};

}  // namespace cascade
