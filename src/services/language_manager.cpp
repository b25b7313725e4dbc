/*
 * Settles the interface language through the shared localization service: a stored choice that
 * still matches wins at start, otherwise the device's language name is tried, with English behind
 * it.
 */
#include "services/language_manager.hpp"

#include "platform/core/log.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/store/player_prefs.hpp"

namespace cascade {

std::string LanguageManager::DeviceLanguageName() { return eng::LanguageEnglishName(eng::SystemLanguage()); }

void LanguageManager::Start() {
  const std::string chosen = eng::PlayerPrefs::GetString(kLanguageKey, "");
  if (!chosen.empty() && eng::Localization::Get().Match(chosen)) {
    eng::Localization::Get().SetCurrentLanguage(chosen);
    return;
  }
  if (!chosen.empty()) eng::Log::Warning("Language: the stored choice " + chosen + " is not shipped; the device's is used");
  TrySetLanguage(DeviceLanguageName());
}

void LanguageManager::SetPreferred(const std::string& code) {
  // A code the service refuses returns here, so the stored preference keeps its earlier value.
  if (!eng::Localization::Get().SetCurrentLanguage(code)) return;
  // Stores the code the service reports after the switch, not the argument as it was passed.
  eng::PlayerPrefs::SetString(kLanguageKey, eng::Localization::Get().CurrentLanguageCode());
}

void LanguageManager::TrySetLanguage(const std::string& languageName) {
  auto& loc = eng::Localization::Get();
  std::string answer = loc.GetSupportedLanguage(languageName);
  // Compared before the fallback, so a language already showing is not set again.
  if (answer == loc.CurrentLanguage()) return;
  // The service always supports English, so the fallback always matches.
  if (answer.empty()) answer = loc.GetSupportedLanguage("English");
  loc.SetCurrentLanguage(answer);
}

}  // namespace cascade
