#pragma once
// Numbers out of JSON (assets, remote files, the file store), checked before
// they are converted: the library's get<int>() of 1e308 is undefined, as is
// a double past a float's range made a float. A number that does not fit
// gives the caller's default and one log line saying where.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"

namespace eng {

// j as a T when it is a number T can hold (an integer target truncates a
// fraction, as a conversion would); nothing otherwise.
template <class T>
std::optional<T> NumberAs(const nlohmann::json& j) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if (!j.is_number()) return std::nullopt;
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(L::max())) return std::nullopt;
      return static_cast<T>(v);
    }
    if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<std::int64_t>(L::lowest()) || v > static_cast<std::int64_t>(L::max())) return std::nullopt;
      } else {
        if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(L::max())) return std::nullopt;
      }
      return static_cast<T>(v);
    }
    const double d = j.get<double>();
    // Past the limits by less than one, truncation still lands inside.
    if (!std::isfinite(d) || d <= static_cast<double>(L::lowest()) - 1 || d >= static_cast<double>(L::max()) + 1)
      return std::nullopt;
    return static_cast<T>(d);
  } else {
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(L::max())) return std::nullopt;
    return static_cast<T>(d);
  }
}

// obj[key] as a T, or def: absent quietly, out of range (or not a number)
// with a warning naming where.
template <class T>
T NumberOr(const nlohmann::json& obj, const char* key, T def, const std::string& where) {
  if (!obj.is_object()) return def;
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (auto v = NumberAs<T>(*it)) return *v;
  Log::Warning(Str(where, ": ", key, " is ", it->dump(), ", not a number in range; using ", def));
  return def;
}

}  // namespace eng
