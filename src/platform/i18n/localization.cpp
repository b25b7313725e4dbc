/*
 * Finds the text for a term in the current language and matches loosely written language names and
 * codes to the supported ones. Tags are cleaned and lower-cased before any comparison, and Match
 * tries an exact hit, then the Chinese script, then a prefix. Texts come from TableFor, which
 * reads a language's file on first use and keeps the outcome, failure included. GetTranslation
 * asks the current language, then English, then returns the term. current_ points into languages_,
 * so that list must not change once the constructor has finished.
 */
#include "platform/i18n/localization.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"
#include "platform/files/resources.hpp"

namespace eng {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, and a byte of UTF-8 text can be
  // negative as a plain char, so it is cast first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Trimmed, encoding and modifier dropped, "_" as "-"; case kept.
std::string CleanTag(std::string_view s) {
  s = Trim(s);
  // Cutting at whichever mark comes first drops both: "fr_FR.UTF-8@euro" is cut at the dot,
  // leaving "fr_FR".
  if (auto cut = s.find_first_of(".@"); cut != std::string_view::npos) s = s.substr(0, cut);
  std::string out(s);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

// Empty parts are kept, and an empty string gives one empty part, so the result is never empty.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = s.find(sep, start);
    // At the last part end is npos; the oversized length is clamped by substr to the rest of the
    // string.
    parts.push_back(s.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// "zh-hans" / "zh-hant" for a lower-case Chinese tag or name, else "".
std::string ChineseScript(const std::string& key) {
  if (key == "chinese" || key == "chinese (simplified)" || key == "chinesesimplified") return "zh-hans";
  if (key == "chinese (traditional)" || key == "chinesetraditional") return "zh-hant";
  // The hyphen is part of the test, so another code that merely starts with "zh" is not taken for
  // Chinese.
  if (key != "zh" && key.rfind("zh-", 0) != 0) return "";
  auto parts = Split(key, '-');
  bool hans = false, hant = false, traditionalRegion = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    hans |= parts[i] == "hans";
    hant |= parts[i] == "hant";
    traditionalRegion |= parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo";
  }
  // A written script outranks the region: "zh-hans-tw" is Simplified although "tw" alone means
  // Traditional. With neither, as in "zh-sg", the answer is Simplified.
  if (hans) return "zh-hans";
  return hant || traditionalRegion ? "zh-hant" : "zh-hans";
}

// Codes are lower case because they are compared with a lower-cased key. Chinese has no entry,
// since ChineseScript settles it before the table is searched.
struct NamedLanguage {
  const char* code;
  const char* name;
};
// The platform's language list, by ISO 639-1 code.
constexpr NamedLanguage kLanguageNames[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
    {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},   {"et", "Estonian"},   {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},
    {"fo", "Faroese"},   {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},     {"hr", "Croatian"},
    {"hu", "Hungarian"}, {"id", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},   {"ja", "Japanese"},
    {"ko", "Korean"},    {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"ms", "Malay"},     {"nb", "Norwegian"},
    {"nl", "Dutch"},     {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},    {"pt", "Portuguese"},
    {"ro", "Romanian"},  {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"}, {"sr", "Serbian"},
    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
};

}  // namespace

const std::vector<LanguageInfo>& ShippedLanguages() {
  static const std::vector<LanguageInfo> list = {
      {"en", "English"}, {"fr", "French"}, {"es", "Spanish"}, {"de", "German"}, {"zh-Hans", "Chinese (Simplified)"}};
  return list;
}

std::string NormalizeLocaleTag(std::string_view locale) {
  std::string tag = CleanTag(locale);
  std::string low = Lower(tag);
  // The encoding is already gone here, so "C.UTF-8" gives an empty result too.
  if (low == "c" || low == "posix") return "";
  return tag;
}

// The first variable with a value decides alone: LC_ALL=C gives "" even when LANG names French. A
// variable set to empty text counts as unset.
std::string SystemLanguage() {
  std::string tag;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      tag = NormalizeLocaleTag(v);
      break;
    }
  }
  if (tag.empty()) return "";
  std::string key = Lower(tag);
  std::string zh = ChineseScript(key);
  if (zh == "zh-hans") return "zh-Hans";
  if (zh == "zh-hant") return "zh-Hant";
  // Without a hyphen find gives npos and the whole key is kept; "pt-br" becomes "pt".
  return key.substr(0, key.find('-'));
}

// Chinese is answered first because its name depends on script or region, which the primary code
// below drops.
std::string LanguageEnglishName(std::string_view tag) {
  std::string key = Lower(CleanTag(tag));
  std::string zh = ChineseScript(key);
  if (zh == "zh-hans") return "Chinese (Simplified)";
  if (zh == "zh-hant") return "Chinese (Traditional)";
  std::string primary = key.substr(0, key.find('-'));
  for (const auto& l : kLanguageNames)
    if (primary == l.code) return l.name;
  return "Unknown";
}

Localization::Localization(std::string folder, std::vector<LanguageInfo> languages)
    : folder_(folder.empty() ? files::Join(resources::AssetsFolder(), "i18n") : std::move(folder)),
      languages_(std::move(languages)) {
  bool hasEnglish = std::any_of(languages_.begin(), languages_.end(), [](auto& l) { return l.code == "en"; });
  // Inserting may move the elements, so current_ is taken only afterwards.
  if (!hasEnglish) languages_.insert(languages_.begin(), {"en", "English"});
  current_ = &English();
}

// The new service is in place before the event is raised, so listeners that call Get read from it.
void Localization::Set(std::unique_ptr<Localization> loc) {
  Slot::Set(std::move(loc));
  LanguageChanged().Invoke();
}

// One event serves all instances, so subscriptions survive when Set replaces the service.
Event<>& Localization::LanguageChanged() {
  static Event<> event;
  return event;
}

std::vector<std::string> Localization::GetAllLanguages() const {
  std::vector<std::string> out;
  for (auto& l : languages_) out.push_back(l.name);
  return out;
}

// Same order as GetAllLanguages, so an index into one list fits the other.
std::vector<std::string> Localization::GetAllLanguagesCode() const {
  std::vector<std::string> out;
  for (auto& l : languages_) out.push_back(l.code);
  return out;
}

// Returns the element inside languages_, not a copy; callers compare its address with current_ to
// tell whether English is in use.
const LanguageInfo& Localization::English() const {
  for (auto& l : languages_)
    if (l.code == "en") return l;
  return languages_.front();  // unreachable: the constructor adds English
}

// The result points into languages_ and lives as long as this object. Where several entries fit
// the same step, the first in the list wins.
const LanguageInfo* Localization::Match(std::string_view nameOrCode) const {
  const std::string key = Lower(CleanTag(nameOrCode));
  if (key.empty()) return nullptr;
  // Exact hits are sought through the whole list first, so with "pt" and "pt-BR" both supported,
  // "pt_BR" finds the second even though the prefix rule would stop at the first.
  for (auto& l : languages_)
    if (Lower(l.code) == key || Lower(l.name) == key) return &l;

  if (std::string zh = ChineseScript(key); !zh.empty()) {
    for (auto& l : languages_)
      if (Lower(l.code) == zh) return &l;
    // Going on to the prefix step would let "zh-TW" match "zh-Hans" through their shared "zh".
    return nullptr;
  }

  // Both cuts are made because the input may be a code or a name: "fr-ca" gives the prefix "fr",
  // while "english (united kingdom)" gives the name "english".
  const std::string prefix = key.substr(0, key.find('-'));
  const std::string namePrefix = key.substr(0, key.find(" ("));
  for (auto& l : languages_) {
    std::string code = Lower(l.code);
    std::string name = Lower(l.name);
    if (prefix == code.substr(0, code.find('-')) || namePrefix == name ||
        namePrefix == name.substr(0, name.find(" (")))
      return &l;
  }
  return nullptr;
}

std::string Localization::GetSupportedLanguage(std::string_view nameOrCode) const {
  const LanguageInfo* l = Match(nameOrCode);
  return l ? l->name : "";
}

bool Localization::SetCurrentLanguage(std::string_view nameOrCode) {
  const LanguageInfo* l = Match(nameOrCode);
  if (!l) {
    Log::Warning(Str("Localization: no supported language matches \"", nameOrCode, "\""));
    return false;
  }
  // Match returns addresses within languages_, so equal pointers mean the same language; nothing
  // is loaded and no event is raised.
  if (l == current_) return true;
  // English is accepted without checking its file, as it is the last language to fall back to; its
  // table is loaded at the first lookup.
  bool ok = l == &English() || TableFor(l->code).ok;  // a bad file has logged its error
  // A failed load moves to English instead of keeping the former language. Going from French to a
  // broken Spanish file makes English current, raises the event and still returns false.
  const LanguageInfo* next = ok ? l : &English();
  if (next != current_) {
    current_ = next;
    Log::Info(Str("Localization: language set to ", current_->name));
    // An instance that is not the installed service changes its language silently, since listeners
    // read from the installed one.
    if (Slot::Installed(this)) LanguageChanged().Invoke();
  }
  return ok;
}

// Failed loads are stored as well, with ok false, so a missing file is logged once and not read
// again by this instance. A std::map keeps its elements in place, so returned references stay
// valid while other languages load.
const Localization::Table& Localization::TableFor(const std::string& code) {
  if (auto it = tables_.find(code); it != tables_.end()) return it->second;
  Table t;
  const std::string path = files::Join(folder_, code + ".json");
  const char* fallback = code == English().code ? "terms show as their names" : "using English";
  auto text = files::ReadAll(path);
  if (!text) {
    Log::Error(Str("Localization: language file ", path, " is missing; ", fallback));
  } else {
    // The last argument turns exceptions off; a syntax error then yields a discarded value, tested
    // below.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      Log::Error(Str("Localization: language file ", path, " is broken (",
                     j.is_discarded() ? "not valid JSON" : "not an object of terms", "); ", fallback));
    } else {
      // Being an object is enough: an empty one counts as loaded, and a value that is not a string
      // costs only its own term.
      t.ok = true;
      for (auto& [term, value] : j.items()) {
        if (value.is_string())
          t.terms[term] = value.get<std::string>();
        else
          Log::Warning(Str("Localization: term \"", term, "\" in ", path, " is not a text; ignored"));
      }
    }
  }
  return tables_.emplace(code, std::move(t)).first->second;
}

void Localization::WarnOnce(const std::string& code, std::string_view term, const std::string& text) {
  // insert reports true only for a new entry. The line break between code and term keeps different
  // pairs from joining into the same key.
  if (warned_.insert(code + '\n' + std::string(term)).second) Log::Warning(text);
}

// Loads tables as needed, so the first call for a language may read its file.
std::string Localization::GetTranslation(std::string_view term) {
  if (term.empty()) return "";
  const std::string key(term);
  // An empty text counts as untranslated.
  auto find = [&](const std::string& code) -> const std::string* {
    const Table& t = TableFor(code);
    auto it = t.terms.find(key);
    return it != t.terms.end() && !it->second.empty() ? &it->second : nullptr;
  };
  if (const std::string* s = find(current_->code)) return *s;
  const LanguageInfo& en = English();
  // With English current, its table has just been searched, so a second search is skipped.
  if (current_ != &en) {
    if (const std::string* s = find(en.code)) {
      WarnOnce(current_->code, term, Str("Localization: \"", term, "\" has no ", current_->name, " text; showing English"));
      return *s;
    }
  }
  // Filed under the current language, so the same unknown term warns again after a switch to
  // another one.
  WarnOnce(current_->code, term, Str("Localization: unknown term \"", term, "\"; showing the term itself"));
  return key;
}

// Unlike GetTranslation, a term stored with an empty text is returned as empty text; nullopt means
// the term or the language was not found. The code goes through Match, so "fr-CA" reads the French
// table.
std::optional<std::string> Localization::TryGetTranslation(std::string_view term, std::string_view code) {
  const LanguageInfo* l = code.empty() ? current_ : Match(code);
  if (!l) return std::nullopt;
  const Table& t = TableFor(l->code);
  auto it = t.terms.find(std::string(term));
  if (it == t.terms.end()) return std::nullopt;
  return it->second;
}

// An empty code matches nothing here and gives an empty list; it does not stand for the current
// language as in TryGetTranslation.
std::vector<std::string> Localization::Terms(std::string_view code) {
  std::vector<std::string> out;
  const LanguageInfo* l = Match(code);
  if (!l) return out;
  for (auto& [term, text] : TableFor(l->code).terms) out.push_back(term);
  // The table is an unordered_map, so sorting is what gives a repeatable order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace eng
