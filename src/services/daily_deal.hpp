#pragma once
// The daily deal: one seed for everyone each UTC day, dealt from a fixed
// start (level 1, multiplier 1, no charges: `MainSave::GetDailyStart`), so every player meets the same
// game and a leaderboard can play it again. Its games keep their own save
// files ("DailySave", ...): the player's regular game is never touched.
#include <cstdint>
#include <ctime>
#include <string>


namespace cascade {

struct DailyDeal {
  // The day in play ("2027-01-04"); empty in a regular game or a challenge.
  static inline std::string day;
  // What a daily game's save files are called before their usual names.
  static constexpr const char* kSlot = "Daily";
};

// The UTC date of a moment as "YYYY-MM-DD": the same everywhere, offline too.
std::string DailyDay(std::time_t now);
std::string DailyToday();
// True for a well-formed "YYYY-MM-DD" (and nothing else: it becomes part of names).
bool IsDailyDay(const std::string& day);
// The day's seed; any build on any machine deals the same from it.
std::uint64_t DailySeed(const std::string& day);
// What a player shares: "Cascade daily 2027-01-04: 12,340 points, highest card 512".
std::string DailyShareLine(const std::string& day, std::int64_t score, int highest);

}  // namespace cascade
