/*
 * Works from one date text: a moment becomes a UTC day, and that day feeds both the seed and the
 * share line, so equal day strings give equal seeds.
 */
#include "services/daily_deal.hpp"

#include <cctype>
#include <chrono>

namespace cascade {

std::string DailyDay(std::time_t now) {
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

std::string DailyToday() { return DailyDay(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())); }

bool IsDailyDay(const std::string& day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  // Digits are checked before the conversions below, so std::stoi only sees digits and cannot
  // throw.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(day[i]))) return false;
  int month = std::stoi(day.substr(5, 2)), date = std::stoi(day.substr(8, 2));
  return month >= 1 && month <= 12 && date >= 1 && date <= 31;
}

std::uint64_t DailySeed(const std::string& day) {
  // FNV-1a: fixed by its definition, so the seed never hangs on a library's hash.
  std::uint64_t h = 1469598103934665603ull;
  for (char c : "cascade daily " + day) {
    // Without the cast, a byte above 127 would be negative where char is signed and hash
    // differently there.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // Within what a replay's seed line has always held (62 bits).
  return h >> 2;
}

std::string DailyShareLine(const std::string& day, std::int64_t score, int highest) {
  std::string digits = std::to_string(score < 0 ? -score : score), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 12340 gets it at i = 2,
    // giving 12,340.
    if (i && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return "Cascade daily " + day + ": " + (score < 0 ? "-" : "") + grouped + " points, highest card " +
         std::to_string(highest);
}

}  // namespace cascade
