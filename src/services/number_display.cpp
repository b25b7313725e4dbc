/*
 * Turns numbers into label text. The short forms pick a unit by size, divide, and hand the
 * quotient to FormatN, which rounds on decimal digits rather than in binary. FormatN and
 * FormatIntegerN both end in Assemble, which adds sign, grouping and decimal mark from the
 * culture. The colour and Chinese numeral conversions stand apart and use no culture.
 */
#include "services/number_display.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/i18n/localization.hpp"

namespace cascade {

namespace {

constexpr const char* kNarrowNoBreakSpace = "\xE2\x80\xAF";  // U+202F

// Expects bare digits with no sign, since every character counts towards the groups of three.
std::string Grouped(const std::string& digits, const NumberCulture& c) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += c.groupSeparator;
    out += digits[i];
  }
  return out;
}

std::string Assemble(bool negative, const std::string& intDigits, const std::string& fracDigits,
                     const NumberCulture& c) {
  // A value that rounded away to nothing loses its minus: -0.001 at two decimals gives 0.00, not
  // -0.00.
  bool zero = std::all_of(intDigits.begin(), intDigits.end(), [](char d) { return d == '0'; }) &&
              std::all_of(fracDigits.begin(), fracDigits.end(), [](char d) { return d == '0'; });
  std::string out = (negative && !zero) ? "-" : "";
  out += Grouped(intDigits, c);
  if (!fracDigits.empty()) out += c.decimalMark + fracDigits;
  return out;
}

}  // namespace

NumberCulture NumberCulture::ForLanguage(std::string_view code) {
  std::string lang;
  for (char ch : code) {
    // Only the part before the first separator counts, so "de-AT" and "de_AT" both become "de".
    if (ch == '-' || ch == '_') break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (lang == "fr") return {kNarrowNoBreakSpace, ","};
  if (lang == "es" || lang == "de") return {".", ","};
  return {",", "."};  // en, zh and anything we do not ship
}

NumberCulture NumberCulture::Current() { return ForLanguage(eng::Localization::Get().CurrentLanguageCode()); }

std::string FormatN(float value, int decimals, const NumberCulture& culture) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
  decimals = std::clamp(decimals, 0, 30);

  // The value's 7 significant digits, the way a single-precision value prints.
  char buf[32];
  // One digit before the point and six after make the seven: 12345.678 prints as 1.234568e+04, so
  // digits become 1234568 and scale becomes 5.
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(std::fabs(value)));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
  int scale = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;  // digits before the decimal mark
  if (value == 0) scale = 1;

  // Round half away from zero at the wanted place.
  int keep = scale + decimals;
  // keep counts the digits that survive. It is negative when even the first digit lies beyond the
  // rounding place: 0.0004 at two decimals has scale -3, so keep is -1 and only zeros remain.
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      // The carry ran off the front, so a new leading 1 moves the decimal mark. 9.999 at two
      // decimals turns 999 into 1000 and scale 1 into 2, giving 10.00. With keep at 0 the digits
      // are empty and the 1 stands alone: 0.005 becomes 0.01.
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++scale;
      } else {
        ++digits[static_cast<size_t>(i)];
      }
    }
  }

  // Positions outside the kept digits read as zero, which fills both the places after a small
  // number's decimal mark and the tail of a number longer than seven digits.
  auto digitAt = [&](int i) {
    return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  };
  std::string intDigits;
  for (int i = 0; i < scale; ++i) intDigits += digitAt(i);
  if (scale <= 0) intDigits.push_back('0');
  std::string frac;
  for (int j = 0; j < decimals; ++j) frac += digitAt(scale + j);
  return Assemble(value < 0, intDigits, frac, culture);
}

std::string FormatIntegerN(std::int64_t value, int decimals, const NumberCulture& culture) {
  decimals = std::clamp(decimals, 0, 30);
  // Through unsigned so the most negative value keeps its digits.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return Assemble(value < 0, std::to_string(magnitude), std::string(static_cast<size_t>(decimals), '0'), culture);
}

std::string ToDisplay(float value, const NumberCulture& culture) {
  if (value < 10000) {
    // Only negative infinity can arrive here: positive infinity and NaN both fail the comparison
    // above and reach the last return.
    if (std::isinf(value)) return "-∞";
    double r = std::nearbyint(static_cast<double>(value));  // half to even
    // Converting a double outside the range of long long is undefined, so huge negative values are
    // printed by snprintf instead.
    if (std::fabs(r) < 9.0e18) return std::to_string(static_cast<long long>(r));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
  }
  // 12345 becomes 12.345 and then 12.35K.
  if (value < 1000000) return FormatN(value / 1000.0f, 2, culture) + "K";
  if (value < 1000000000) return FormatN(value / 1000000.0f, 3, culture) + "M";
  return FormatN(value / 1000000000.0f, 4, culture) + "B";
}

std::string ToDisplay(float value) { return ToDisplay(value, NumberCulture::Current()); }

std::string ToDisplay(int value, const NumberCulture& culture) {
  if (value <= 9999) return std::to_string(value);
  // Millions keep two decimals here against three in the float form: 1234567 gives 1.23M, there
  // 1.235M.
  const float f = static_cast<float>(value);
  if (value < 1000000) return FormatN(f / 1000.0f, 2, culture) + "K";
  if (value < 1000000000) return FormatN(f / 1000000.0f, 2, culture) + "M";
  return FormatN(f / 1000000000.0f, 2, culture) + "B";
}

std::string ToDisplay(int value) { return ToDisplay(value, NumberCulture::Current()); }

// Bare digits, no '#': the form ColorToHex writes.
eng::Color HexToColor(std::string_view hex) {
  if (hex.starts_with('#')) return eng::Color::Clear();
  return eng::ParseHexColor(hex, true).value_or(eng::Color::Clear());
}

std::string ColorToHex(eng::Color color) {
  auto byte = [](float v) {
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    // Clamped while still a float, so an oversized channel cannot overflow the int; 0.5 gives
    // 127.5, which rounds to 128, or 80 in hex.
    return static_cast<int>(std::clamp(std::nearbyint(v * 255.0f), 0.0f, 255.0f));
  };
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
  return buf;
}

std::string ChineseNumbers::GetString(int n) {
  if (n >= 0 && n <= 9) return numbers[static_cast<size_t>(n)];
  std::string s;
  if (n >= 10000) {
    // The count of ten thousands is itself spelled out, by recursion from 10 up: 123456 gives 一十二
    // and 万, then goes on with 3456.
    int q = n / 10000;
    s += q <= 9 ? numbers[static_cast<size_t>(q)] : GetString(q);
    s += tenThousand;
    n %= 10000;
  }
  // Each step leaves a remainder below its own unit, so the next quotient is a single digit and
  // stays inside the table.
  if (n >= 1000) {
    s += numbers[static_cast<size_t>(n / 1000)] + thousand;
    n %= 1000;
  }
  if (n >= 100) {
    s += numbers[static_cast<size_t>(n / 100)] + hundred;
    n %= 100;
  }
  if (n >= 10) {
    s += numbers[static_cast<size_t>(n / 10)] + ten;
    n %= 10;
  }
  if (n >= 1) s += numbers[static_cast<size_t>(n)];
  return s;
}

}  // namespace cascade
