#pragma once
// Picks the interface language at start: the player's choice when there is
// one (the preference "Language", a language code such as "de" or "zh-Hans"),
// else the device's language.
#include <string>

#include "platform/core/component.hpp"

namespace cascade {

class LanguageManager : public eng::Component {
 public:
  // For trying a language while developing; the running game never reads them.
  bool EditorTestMode = false;
  std::string EditorTestLanguage = "Spanish";

  static constexpr const char* kLanguageKey = "Language";

  void Start() override;
  // The player's choice: shown at once and kept for the next launches.
  static void SetPreferred(const std::string& code);
  // Switches to the supported language matching the name; English when none matches.
  void TrySetLanguage(const std::string& languageName);
  // The device's language as the platform's language list names it
  // ("French", "Chinese (Simplified)", "Chinese (Traditional)", "Unknown").
  static std::string DeviceLanguageName();
};

}  // namespace cascade
