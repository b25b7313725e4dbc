#pragma once
// Picks the interface language from the device's language at start.
#include <string>

#include "platform/core/component.hpp"

namespace cascade {

class LanguageManager : public eng::Component {
 public:
  // For trying a language while developing; the running game never reads them.
  bool EditorTestMode = false;
  std::string EditorTestLanguage = "Spanish";

  void Start() override;
  // Switches to the supported language matching the name; English when none matches.
  void TrySetLanguage(const std::string& languageName);
  // The device's language as the platform's language list names it
  // ("French", "Chinese (Simplified)", "Chinese (Traditional)", "Unknown").
  static std::string DeviceLanguageName();
};

}  // namespace cascade
