/*
 * Splits tagged text into runs of one style each, and appends, removes and counts UTF-8
 * codepoints. The parser collects characters in pending and emits them under the style in force
 * just before a tag changes it. Bold and italic are nesting counters, while colour and size are
 * stacks whose top applies. A tag that cannot be applied goes back into pending as ordinary
 * characters.
 */
#include "platform/ui/rich_text.hpp"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {

// Case matters: the parser passes the value as typed, so "Red" finds nothing and its tag stays
// literal.
std::optional<Color> NamedColor(const std::string& s) {
  struct Named {
    const char* name;
    Color c;
  };
  static const Named kNames[] = {{"white", Color::White()}, {"black", Color::Black()}, {"red", {1, 0, 0, 1}},
    {"green", {0, 1, 0, 1}}, {"blue", {0, 0, 1, 1}}, {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}};
  for (auto& n : kNames)
    if (s == n.name) return n.c;
  return std::nullopt;
}

struct Style {
  std::optional<Color> color;
  bool bold = false;
  bool italic = false;
  std::optional<float> size;
  bool operator==(const Style&) const = default;
};

// Removes one matching pair of quotes; the length test keeps a lone quote from counting as both
// ends.
std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text) {
  std::vector<TextRun> runs;
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<float> sizes;
  auto current = [&] {
    Style s;
    s.bold = bold > 0;
    s.italic = italic > 0;
    if (!colors.empty()) s.color = colors.back();
    if (!sizes.empty()) s.size = sizes.back();
    return s;
  };
  auto emit = [&](const std::string& piece) {
    if (piece.empty()) return;
    Style s = current();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      // Tags that cancel out leave no seam: "a<b></b>c" emits "a", drops the empty piece, then
      // joins "c" to give the single run "ac".
      if (Style{last.color, last.bold, last.italic, last.size} == s) {
        last.text += piece;
        return;
      }
    }
    runs.push_back({piece, s.color, s.bold, s.italic, s.size});
  };

  std::string pending;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      pending += text[i++];
      continue;
    }
    std::size_t close = text.find('>', i + 1);
    // Without a later '>' no further tag can close, so the rest is literal.
    if (close == std::string::npos) {
      pending += text.substr(i);
      break;
    }
    std::string tag = text.substr(i + 1, close - i - 1);
    std::string lower;
    for (char c : tag) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string key = lower, value;
    if (auto eq = lower.find('='); eq != std::string::npos) {
      key = lower.substr(0, eq);
      // Cut from tag rather than lower to keep its case. The position fits both, as lowering maps
      // byte to byte.
      value = Unquote(tag.substr(eq + 1));
    }
    // Apply the tag; a tag that does not apply is literal text.
    bool known = true;
    // Pending text belongs to the old style, so it must be emitted before fn changes the state.
    auto change = [&](auto fn) {
      emit(pending);
      pending.clear();
      fn();
    };
    if (lower == "b") change([&] { ++bold; });
    else if (lower == "/b" && bold > 0) change([&] { --bold; });
    else if (lower == "i") change([&] { ++italic; });
    else if (lower == "/i" && italic > 0) change([&] { --italic; });
    else if (key == "color" && !value.empty()) {
      auto c = value[0] == '#' ? ParseHexColor(value) : NamedColor(value);
      if (c) change([&] { colors.push_back(*c); });
      else known = false;
    } else if (lower == "/color" && !colors.empty()) change([&] { colors.pop_back(); });
    else if (key == "size" && !value.empty()) {
      char* end = nullptr;
      float v = std::strtof(value.c_str(), &end);
      // The whole value must be a positive number: "12px" stops at 'p' and stays literal, as does
      // 0.
      if (end && *end == '\0' && v > 0) change([&] { sizes.push_back(v); });
      else known = false;
    } else if (lower == "/size" && !sizes.empty()) change([&] { sizes.pop_back(); });
    else known = false;

    if (known) {
      i = close + 1;
    } else {
      // Only the '<' is taken as text and scanning resumes right after it, so in "<x<b>" the inner
      // "<b>" still applies.
      pending += '<';
      ++i;
    }
  }
  emit(pending);
  return runs;
}

void AppendUtf8(std::string& s, std::uint32_t cp) {
  // Surrogates and values past the Unicode range have no valid encoding, so U+FFFD takes their
  // place.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: the top bits (3) go in the lead byte, the low six (29 hex) in the
    // continuation byte.
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool PopUtf8(std::string& s) {
  if (s.empty()) return false;
  std::size_t n = s.size();
  // Step back over continuation bytes to the lead byte (at most 3).
  std::size_t i = n - 1;
  while (i > 0 && n - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  // Cuts from the lead byte on: with "a" followed by C3 A9, i stops at 1 and "a" remains.
  s.erase(i);
  return true;
}

// Counts the bytes that are not continuation bytes, so C3 A9 adds one. The input is not validated.
int Utf8Length(const std::string& s) {
  int n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace eng
