/*
 * Matches the device's language name against the languages the localization service supports and
 * makes the match current.
 */
#include "services/language_manager.hpp"

#include "platform/i18n/localization.hpp"

namespace cascade {

std::string LanguageManager::DeviceLanguageName() { return eng::LanguageEnglishName(eng::SystemLanguage()); }

void LanguageManager::Start() { TrySetLanguage(DeviceLanguageName()); }

void LanguageManager::TrySetLanguage(const std::string& languageName) {
  auto& loc = eng::Localization::Get();
  std::string answer = loc.GetSupportedLanguage(languageName);
  // An already current match ends here; the English fallback below is set without this check.
  if (answer == loc.CurrentLanguage()) return;
  // The service always supports English, so the fallback always matches.
  if (answer.empty()) answer = loc.GetSupportedLanguage("English");
  loc.SetCurrentLanguage(answer);
}

}  // namespace cascade
