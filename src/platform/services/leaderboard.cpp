/*
 * Keeps local scores in one JSON file and reports outcomes through callbacks. Each report or
 * listing reads the whole file through Load, and a report hands all boards back through Store, so
 * the object itself holds only the sign-in state and name. Authenticate has to come before
 * ReportScore, which otherwise answers false and stores nothing.
 */
#include "platform/services/leaderboard.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace eng {

namespace {

// Real services answer asynchronously; so does ours, so callers never rely on
// an answer arriving inside their own call.
void Deliver(const LeaderboardService::Done& done, bool ok) {
  if (!done) return;
  // The lambda copies done and ok, because the caller's reference may be gone when the queued call
  // runs.
  if (Engine::Exists())
    Engine::Get().Invoke([done, ok] { done(ok); }, 0);
  else
    done(ok);
}

using Boards = std::map<std::string, std::vector<LocalLeaderboard::Entry>>;

// What the file holds; a broken file is set aside and the boards start empty.
Boards Load() {
  Boards boards;
  const std::string path = LocalLeaderboard::FilePath();
  auto text = files::ReadAll(path);
  if (!text) return boards;
  // With exceptions off, bad JSON comes back as a discarded value, which has to be ruled out
  // before the other checks look inside.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("leaderboards") || !j["leaderboards"].is_object()) {
    std::error_code ec;
    // Moving the file away keeps the next Store from overwriting it. The error_code form does not
    // throw, so a failed rename still yields empty boards.
    std::filesystem::rename(path, path + ".broken", ec);
    Log::Error(Str("Leaderboard: ", path, " is broken; starting a new one",
                   ec ? "" : Str(" (the old file is kept as ", path, ".broken)")));
    return boards;
  }
  // Below the top level, a bad board or entry is skipped alone and the rest is kept.
  for (auto& [id, list] : j["leaderboards"].items()) {
    if (!list.is_array()) continue;
    auto& entries = boards[id];
    for (auto& e : list) {
      if (!e.is_object() || !e.contains("player") || !e["player"].is_string()) continue;
      LocalLeaderboard::Entry entry;
      entry.player = e["player"].get<std::string>();
      // A missing or non-integer number reads as 0, so a best of 12.5 becomes 0.
      auto num = [&](const char* k) -> std::int64_t {
        return e.contains(k) && e[k].is_number_integer() ? e[k].get<std::int64_t>() : 0;
      };
      entry.best = num("best");
      entry.last = num("last");
      // Clamped as 64 bits before narrowing: -3 becomes 0 and 5000000000 becomes 1073741824, which
      // also leaves room for further increments.
      entry.reports = static_cast<int>(std::clamp<std::int64_t>(num("reports"), 0, 1 << 30));
      entries.push_back(std::move(entry));
    }
  }
  return boards;
}

bool Store(const Boards& boards) {
  nlohmann::json root = {{"leaderboards", nlohmann::json::object()}};
  for (auto& [id, entries] : boards) {
    auto& list = root["leaderboards"][id] = nlohmann::json::array();
    for (auto& e : entries)
      list.push_back({{"player", e.player}, {"best", e.best}, {"last", e.last}, {"reports", e.reports}});
  }
  // Replace bytes the JSON writer cannot take (a user name in a foreign encoding).
  return files::AtomicWriteBehind(LocalLeaderboard::FilePath(),
                            root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

// Stable, so equal scores keep their order: A 50, B 70, C 50 becomes B, A, C.
void SortBest(std::vector<LocalLeaderboard::Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.best > b.best; });
}

}  // namespace


std::string LocalLeaderboard::SystemUserName() {
  for (const char* var : {"USER", "LOGNAME"}) {
    const char* v = std::getenv(var);
    if (!v) continue;
    std::string name(v);
    // Takes unsigned char because isspace is undefined for negative char values, which UTF-8 names
    // can contain.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    name.erase(name.begin(), std::find_if(name.begin(), name.end(), notSpace));
    // base() of the reverse match is one past the last non-space character. A blank value was
    // already emptied above, so the next variable is tried.
    name.erase(std::find_if(name.rbegin(), name.rend(), notSpace).base(), name.end());
    if (!name.empty()) return name;
  }
  return "Player";
}

std::string LocalLeaderboard::FilePath() { return files::Join(files::DataFolder(), "leaderboard.json"); }

void LocalLeaderboard::Authenticate(Done done) {
  user_ = SystemUserName();
  authenticated_ = true;
  Deliver(done, true);
}

void LocalLeaderboard::ReportScore(std::int64_t score, const std::string& leaderboardId, Done done) {
  if (!authenticated_) {
    Log::Warning("Leaderboard: no player signed in; the score is not kept");
    Deliver(done, false);
    return;
  }
  if (leaderboardId.empty()) {
    Log::Warning("Leaderboard: no leaderboard id; the score is not kept");
    Deliver(done, false);
    return;
  }
  Boards boards = Load();
  auto& entries = boards[leaderboardId];
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.player == user_; });
  // A first report sets best to the score itself, so a negative first score is kept. Later, best
  // 120 with a report of 90 gives best 120, last 90.
  if (it == entries.end()) {
    entries.push_back({user_, score, score, 1});
  } else {
    it->best = std::max(it->best, score);
    it->last = score;
    ++it->reports;
  }
  SortBest(entries);
  Deliver(done, Store(boards));
}

std::vector<LocalLeaderboard::Entry> LocalLeaderboard::Entries(const std::string& leaderboardId) const {
  Boards boards = Load();
  // Uses find, since indexing would add an empty board for an unknown id.
  auto it = boards.find(leaderboardId);
  if (it == boards.end()) return {};
  SortBest(it->second);
  return it->second;
}

void LocalLeaderboard::ShowLeaderboard() {
  Boards boards = Load();
  if (boards.empty()) Log::Info("Leaderboard: no scores yet");
  for (auto& [id, entries] : boards) {
    SortBest(entries);
    Log::Info(Str("Leaderboard ", id, ":"));
    for (size_t i = 0; i < entries.size(); ++i) Log::Info(Str("  ", i + 1, ". ", entries[i].player, " ", entries[i].best));
  }
}

}  // namespace eng
