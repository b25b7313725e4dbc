#pragma once
// Short number forms for small labels ("12.35K"), the culture's grouped number
// format, colour <-> hex text, and integers in Chinese numerals.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace cascade {

// The two marks the grouped number format needs.
struct NumberCulture {
  std::string groupSeparator = ",";
  std::string decimalMark = ".";

  // By interface language code or tag ("fr", "de-AT", "zh-Hans"); unknown
  // languages use the English marks.
  static NumberCulture ForLanguage(std::string_view code);
  // The culture of the current interface language (eng::Localization).
  static NumberCulture Current();
};

// The "N" format of a single-precision value: the value is first cut to 7
// significant digits, then rounded half away from zero to `decimals` places,
// with group separators of three digits. NaN and infinities give "NaN", "∞", "-∞".
std::string FormatN(float value, int decimals, const NumberCulture& culture);
// The "N" format of an integer: exact, grouped, `decimals` zeros after the mark
// ("N0" of 12345 is "12,345").
std::string FormatIntegerN(std::int64_t value, int decimals, const NumberCulture& culture);

// Float form: below 10000 the value rounded half to even; then K with 2
// decimals, M with 3, anything else (NaN included) B with 4.
std::string ToDisplay(float value, const NumberCulture& culture);
std::string ToDisplay(float value);
// Integer form: up to 9999 (negatives included) plain; then K, M, B with 2
// decimals, divided in single precision.
std::string ToDisplay(int value, const NumberCulture& culture);
std::string ToDisplay(int value);

// "RGB", "RRGGBB", "RGBA" or "RRGGBBAA" hex digits, no "#"; anything else
// gives transparent black. Missing alpha is opaque.
eng::Color HexToColor(std::string_view hex);
// "RRGGBBAA", upper case, channels rounded (half to even) and clamped to 0..255.
std::string ColorToHex(eng::Color color);

class ChineseNumbers {
 public:
  static inline const std::array<std::string, 10> numbers = {"零", "一", "二", "三", "四",
                                                             "五", "六", "七", "八", "九"};
  static inline const std::string ten = "十";
  static inline const std::string hundred = "百";
  static inline const std::string thousand = "千";
  static inline const std::string tenThousand = "万";

  // Zero places are skipped without 零 and tens keep their digit (10 is 一十,
  // 105 is 一百五); a negative number gives empty text.
  static std::string GetString(int n);
};

}  // namespace cascade
