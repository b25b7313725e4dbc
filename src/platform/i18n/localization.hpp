#pragma once
// Interface texts by term, in the current language. Each language is one file
// "<code>.json" (an object of term -> text) in the assets' "i18n" folder,
// read the first time the language is used.
//
// Fallbacks: a term missing from the current language shows its English text,
// a term English lacks too shows the term itself; each case warns once per
// term and language. A language whose file is missing or broken logs an error
// and the interface stays in (or returns to) English.
//
// Matching a language name or code to a supported language (Match):
//   1. Surrounding white space, a POSIX encoding (".UTF-8") and modifier
//      ("@euro") are dropped; "_" counts as "-"; case does not matter.
//   2. A supported language's exact code ("fr", "zh-Hans") or English name
//      ("French", "Chinese (Simplified)") matches it.
//   3. Chinese goes by script: "zh", "zh-CN", "zh-SG", "zh-Hans…", "Chinese",
//      "Chinese (Simplified)", "ChineseSimplified" mean "zh-Hans"; "zh-TW",
//      "zh-HK", "zh-MO", "zh-Hant…", "Chinese (Traditional)",
//      "ChineseTraditional" mean "zh-Hant". Either matches only when that
//      exact code is supported: Traditional is never shown as Simplified.
//   4. Otherwise the language prefix: the part before the first "-" (or, for
//      a name, before " (") matches a supported code's prefix or name
//      ("fr-CA" -> French, "English (United Kingdom)" -> English).
//   5. Otherwise no match. Callers fall back to English (the interface starts
//      in English; LanguageManager asks for "English" when nothing matched).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/event.hpp"
#include "platform/services/service_slot.hpp"

namespace eng {

struct LanguageInfo {
  std::string code;  // file name and tag: "fr", "zh-Hans"
  std::string name;  // English name: "French", "Chinese (Simplified)"
};

// The languages the game ships: English, French, Spanish, German, Chinese (Simplified).
const std::vector<LanguageInfo>& ShippedLanguages();

// "fr_FR.UTF-8@euro" -> "fr-FR"; "C", "POSIX" and empty text give "".
std::string NormalizeLocaleTag(std::string_view locale);
// The device's language: the first set of LC_ALL, LC_MESSAGES, LANG, as a
// language code ("fr"), Chinese with its script ("zh-Hans", "zh-Hant"); ""
// when unset or "C".
std::string SystemLanguage();
// English name of a language in the platform's language list: "fr-CA" ->
// "French", "zh-Hant" -> "Chinese (Traditional)"; unknown or empty: "Unknown".
std::string LanguageEnglishName(std::string_view tag);

class Localization {
  using Slot = ServiceSlot<Localization, Localization>;

 public:
  // folder holds the language files; empty: "i18n" in the assets folder.
  // English is added to the list when it is missing, since it is the fallback.
  explicit Localization(std::string folder = "", std::vector<LanguageInfo> languages = ShippedLanguages());
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // The app's service; Set installs another (null: a fresh default one) and
  // raises LanguageChanged.
  static Localization& Get() { return Slot::Get(); }
  static void Set(std::unique_ptr<Localization> loc);
  // Raised after the installed service's current language changes.
  static Event<>& LanguageChanged();

  const std::vector<LanguageInfo>& languages() const { return languages_; }
  std::vector<std::string> GetAllLanguages() const;       // names
  std::vector<std::string> GetAllLanguagesCode() const;   // codes
  const std::string& folder() const { return folder_; }

  // The supported language a name or code matches (rule above), or null.
  const LanguageInfo* Match(std::string_view nameOrCode) const;
  // Its English name, or "" when nothing matches.
  std::string GetSupportedLanguage(std::string_view nameOrCode) const;

  const std::string& CurrentLanguage() const { return current_->name; }
  const std::string& CurrentLanguageCode() const { return current_->code; }
  // Takes a name or code. False when nothing matches (current kept) or the
  // language's file is missing or broken (English becomes current).
  bool SetCurrentLanguage(std::string_view nameOrCode);

  // The term's text in the current language, with the fallbacks above.
  std::string GetTranslation(std::string_view term);
  // The term's text in one language (default: current); no fallback, no warning.
  std::optional<std::string> TryGetTranslation(std::string_view term, std::string_view code = {});
  // Every term of a language's file (empty when missing or broken).
  std::vector<std::string> Terms(std::string_view code);

 private:
  struct Table {
    bool ok = false;
    std::unordered_map<std::string, std::string> terms;
  };
  const Table& TableFor(const std::string& code);
  const LanguageInfo& English() const;
  void WarnOnce(const std::string& code, std::string_view term, const std::string& text);

  std::string folder_;
  std::vector<LanguageInfo> languages_;
  const LanguageInfo* current_ = nullptr;
  std::map<std::string, Table> tables_;
  std::set<std::string> warned_;
};

}  // namespace eng
