/*
 * Answers the leaderboard's HTTP requests with JSON. Mount ties each route to a Service method,
 * which returns a status and body and knows nothing of the connection. A submission passes the
 * cheap checks first, then waits for a verifier slot, has its replay played, and is ranked by the
 * figures that play gave. Reads go straight to the store. Request threads share the store, both
 * rate limits and the slots, so a store update names the state it was based on and is refused if
 * that has changed.
 */
#include "service.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

#include "board/main_save.hpp"
#include "platform/core/log.hpp"
#include "platform/services/score_signing.hpp"
#include "services/daily_deal.hpp"

namespace cascade::server {

namespace {

using json = nlohmann::json;

Answer Refuse(int status, const std::string& why) { return {status, json{{"error", why}}.dump()}; }

// Exactly 64 digits in lower case, which is 32 bytes. Capitals are refused, so a key has a single
// spelling; it serves as the player's identity in the rate limit and the store.
bool IsKey(const std::string& key) {
  return key.size() == 64 &&
         std::all_of(key.begin(), key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

// Empty text, which is also what an absent query parameter gives, yields the fallback without a
// range check. Anything else must be a whole number from low to high: with 1 to 100, "20" gives
// 20, while "20x" and "0" give nullopt.
std::optional<int> Number(const std::string& text, int fallback, int low, int high) {
  if (text.empty()) return fallback;
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
  return v;
}

json RowsJson(const std::vector<Row>& rows) {
  // Starts as an array because a default json value is null; with no rows the client still gets
  // [].
  json out = json::array();
  for (const Row& r : rows)
    out.push_back({{"rank", r.rank}, {"key", r.key}, {"name", r.name}, {"score", r.score}, {"highest", r.highest}});
  return out;
}

// Today and yesterday (UTC): a game begun before midnight may arrive after it.
bool CurrentDay(const std::string& day) {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  return day == DailyDay(now) || day == DailyDay(now - 24 * 3600);
}

// Gives nullopt for an unknown board or a malformed day, which callers turn into 404. An empty day
// means today, and "alltime" ignores the day. CurrentDay isn't asked here: it limits submissions,
// not reading.
std::optional<std::string> BoardName(const std::string& which, const std::string& day) {
  if (which == "alltime") return kAllTimeBoard;
  if (which != "daily") return std::nullopt;
  std::string d = day.empty() ? DailyToday() : day;
  if (!IsDailyDay(d)) return std::nullopt;
  return DailyBoard(d);
}

}  // namespace

// The length is in bytes. The cast to unsigned char matters, as isalnum is undefined for negative
// values.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 20 || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_' || c == '.';
  });
}

// A sliding window: each key keeps the times of its allowed calls, oldest first, and those over a
// minute old drop off the front. With a limit of 20, a 21st call is refused until the first of the
// 20 is more than a minute old. The steady clock keeps this unaffected by changes to the system
// time.
bool RateLimit::Allow(const std::string& key) {
  auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  auto& times = seen_[key];
  while (!times.empty() && now - times.front() > std::chrono::minutes(1)) times.pop_front();
  // A refused call isn't recorded, so repeated attempts don't lengthen the wait.
  if (static_cast<int>(times.size()) >= perMinute_) return false;
  // Recorded before the sweep below, which therefore can't drop the key just allowed.
  times.push_back(now);
  // Keys that have gone quiet are forgotten now and then.
  if (seen_.size() > 100000)
    std::erase_if(seen_, [&](auto& kv) { return kv.second.empty() || now - kv.second.back() > std::chrono::minutes(1); });
  return true;
}

// The number of verifier slots and the figure that bounds the queue for them come from the same
// clamp: 0 workers becomes 1, and 5000 becomes 1024.
Service::Service(std::unique_ptr<Store> store, Verifier verifier, Limits limits, int workers)
    : store_(std::move(store)),
      verifier_(std::move(verifier)),
      limits_(limits),
      perPlayer_(limits.perPlayerPerMinute),
      perAddress_(limits.perAddressPerMinute),
      workers_(std::clamp(workers, 1, 1024)),
      maxWaiting_(std::clamp(workers, 1, 1024)) {}

Service::~Service() = default;

Answer Service::Health() { return {200, json{{"status", "ok"}, {"store", store_->kind()}}.dump()}; }

// Checks run from cheap to dear, and the replay is played only after the signature holds. The
// address limit comes first, so malformed requests count against it too.
Answer Service::Submit(const std::string& body, const std::string& address) {
  if (!perAddress_.Allow(address)) return Refuse(429, "too many submissions from this address; try again later");
  if (body.size() > limits_.maxBody) return Refuse(413, "the submission is too large");
  // With exceptions turned off, bad JSON comes back as a discarded value and gets a 400 here; a
  // throw would reach Mount's wrapper and be answered as a store failure.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Refuse(400, "the body is not a JSON object");
  // The conversions to string below throw on another type, so each field is checked first.
  for (const char* field : {"key", "name", "replay", "signature"})
    if (!j.contains(field) || !j[field].is_string()) return Refuse(400, std::string("missing text field ") + field);
  const std::string key = j["key"], name = j["name"], replay = j["replay"], signature = j["signature"];
  if (!IsKey(key)) return Refuse(400, "the key is not a public key in hexadecimal");
  if (!ValidName(name))
    return Refuse(400, "the name must be 1 to 20 letters, digits, spaces, '-', '_' or '.', with no space at either end");
  // The signed message is built from both name and replay, so a signature made for one name
  // doesn't serve for another.
  if (!eng::signing::Verify(eng::signing::ScoreMessage(name, replay), signature, key))
    return Refuse(401, "the signature does not match the key");
  // Counted only after the signature is verified, so nobody can use up a player's allowance by
  // merely quoting the key.
  if (!perPlayer_.Allow(key)) return Refuse(429, "too many submissions from this player; try again later");

  // Waiting for a free verifier no longer than one verification takes.
  if (waiting_.fetch_add(1) >= 2 * maxWaiting_) {
    // fetch_add returned the number already waiting: with 4 slots, 8 may wait and a ninth is
    // refused. It has been counted by then, so it must be taken off again.
    --waiting_;
    return Refuse(503, "every verifier is busy; try again later");
  }
  bool got = workers_.try_acquire_for(std::chrono::duration<double>(verifier_.limits().seconds));
  // Taken off whether or not a slot came free: the count covers those queueing, not those playing.
  --waiting_;
  if (!got) return Refuse(503, "every verifier is busy; try again later");
  Verified played = verifier_.Verify(replay);
  // Given back before the store is touched, so a slow database doesn't hold up other replays.
  workers_.release();
  switch (played.outcome) {
    case Verified::Outcome::timedOut: return Refuse(422, "the replay took too long to play");
    case Verified::Outcome::crashed: return Refuse(422, "the replay could not be played");
    case Verified::Outcome::unreadable: return Refuse(422, "the replay cannot be read: " + played.verdict.error);
    case Verified::Outcome::played: break;
  }
  const ReplayVerdict& v = played.verdict;
  if (!v.expect) return Refuse(422, "the replay claims no end (# expect)");
  if (!v.Matches())
    return Refuse(422, "the replay does not end with its claimed figures: it ends at " +
                           (v.got ? v.got->Text() : std::string("no game")));
  // The figures come from the game as it was played here, not from the claim.
  Entry e{key, name, v.got->score, v.got->highest, v.got->moves};
  if (!v.day.empty()) {
    if (!IsDailyDay(v.day) || !CurrentDay(v.day)) return Refuse(409, "the daily deal of " + v.day + " is closed");
    // The day alone proves nothing about the cards; the seed must be the one derived from that
    // day.
    if (v.seed != DailySeed(v.day)) return Refuse(422, "the replay is not dealt from the daily deal of " + v.day);
    // Over, the game leaves nothing for a next part to go on from.
    const std::optional<std::string> left = v.over ? std::nullopt : std::optional<std::string>(v.end);
    // Starting from the daily deal's own start makes this a first part, which a player may enter
    // once a day.
    if (v.start == StartRecordsOf(MainSave::GetDailyStart())) {
      if (!store_->AddDaily(v.day, e, left))
        return Refuse(409, "this player's daily game of " + v.day + " is ranked already");
    } else {
      // The next part of a game left before its end (the app quit, the menu
      // opened): it goes on exactly where the part before was left.
      std::optional<std::string> from = store_->DailyLeft(v.day, key);
      if (!from || *from != v.start)
        return Refuse(422, "the replay starts neither from the daily deal's start nor where this player's daily game "
                           "was left");
      // Passing the state just read lets the store refuse if another submission has moved the game
      // on since.
      if (!store_->ContinueDaily(v.day, e, *from, left))
        return Refuse(409, "this player's daily game of " + v.day + " changed meanwhile");
    }
    // Asks for no neighbours, so the front row is taken as the player's own; an empty result is
    // reported as rank 0.
    auto around = store_->Around(DailyBoard(v.day), key, 0);
    eng::Log::Info("Ranked a daily game of " + v.day + ": " + std::to_string(e.score));
    return {200, json{{"board", DailyBoard(v.day)},
                      {"score", e.score},
                      {"rank", around.empty() ? 0 : around.front().rank},
                      {"share", DailyShareLine(v.day, e.score, e.highest)}}
                     .dump()};
  }
  // The all-time board: a new player's first game or the end of its last verified one.
  std::optional<std::string> chain = store_->ChainEnd(key);
  bool fresh = v.start == "# start new\n";
  // Once a chain exists the start must equal its end exactly, and a new game is no longer
  // accepted; without one, only a new game is.
  if (chain ? v.start != *chain : !fresh)
    return Refuse(409, chain ? "the replay does not start where this player's last verified game ended"
                             : "a new player's first game must start from a new game");
  // The chain read above is the condition for the write, and this game's end is what the next
  // submission must start from.
  if (!store_->AddAllTime(e, chain, v.end)) return Refuse(409, "this player's last verified game changed meanwhile");
  auto around = store_->Around(kAllTimeBoard, key, 0);
  return {200, json{{"board", kAllTimeBoard}, {"score", e.score}, {"rank", around.empty() ? 0 : around.front().rank}}
                   .dump()};
}

Answer Service::Board(const std::string& which, const std::string& day, const std::string& limit) {
  auto board = BoardName(which, day);
  if (!board) return Refuse(404, "no such board");
  auto n = Number(limit, 20, 1, limits_.maxBoard);
  if (!n) return Refuse(400, "limit must be 1 to " + std::to_string(limits_.maxBoard));
  return {200, json{{"board", *board}, {"entries", RowsJson(store_->Top(*board, *n))}}.dump()};
}

// Zero is a valid n here, unlike Board's limit. A key that isn't among the returned rows gives
// rank 0, not an error.
Answer Service::Around(const std::string& which, const std::string& day, const std::string& key,
                       const std::string& n) {
  auto board = BoardName(which, day);
  if (!board) return Refuse(404, "no such board");
  if (!IsKey(key)) return Refuse(400, "key must be a public key in hexadecimal");
  auto count = Number(n, 5, 0, limits_.maxBoard / 2);
  if (!count) return Refuse(400, "n must be 0 to " + std::to_string(limits_.maxBoard / 2));
  auto rows = store_->Around(*board, key, *count);
  int rank = 0;
  for (const Row& r : rows)
    if (r.key == key) rank = r.rank;
  return {200, json{{"board", *board}, {"rank", rank}, {"entries", RowsJson(rows)}}.dump()};
}

// Call before the server starts listening. The handlers keep a pointer to this service, so it must
// outlive the serving; main declares it before the server for that order of destruction.
void Service::Mount(httplib::Server& server) {
  auto reply = [](httplib::Response& res, const Answer& a) { res.status = a.status, res.set_content(a.body, "application/json"); };
  // A store that fails (a lost database) answers 503, never a dropped connection.
  auto guarded = [reply](auto handler) {
    // Captures by value, since these handlers run long after Mount has returned.
    return [reply, handler](const httplib::Request& req, httplib::Response& res) {
      try {
        reply(res, handler(req));
      } catch (const std::exception& e) {
        eng::Log::Error(std::string("Leaderboard: ") + e.what());
        reply(res, Refuse(503, "the store is unavailable"));
      }
    };
  };
  server.Get("/v1/health", guarded([this](const httplib::Request&) { return Health(); }));
  server.Post("/v1/scores", guarded([this](const httplib::Request& req) { return Submit(req.body, req.remote_addr); }));
  // The pattern must match the whole path, so "/around" falls to the next route. matches[1] is the
  // board's name.
  server.Get(R"(/v1/boards/(daily|alltime))", guarded([this](const httplib::Request& req) {
               return Board(req.matches[1], req.get_param_value("day"), req.get_param_value("limit"));
             }));
  server.Get(R"(/v1/boards/(daily|alltime)/around)", guarded([this](const httplib::Request& req) {
               return Around(req.matches[1], req.get_param_value("day"), req.get_param_value("key"),
                             req.get_param_value("n"));
             }));
  // Also runs for refusals the handlers have already worded; the empty-body test keeps their text.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty())
      res.set_content(json{{"error", res.status == 413 ? "the submission is too large" : "no such resource"}}.dump(),
                      "application/json");
  });
  // Reached by what the wrapper above doesn't catch, such as a thrown value not derived from
  // std::exception.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(json{{"error", "internal error"}}.dump(), "application/json");
  });
  // The library turns larger bodies away with 413 before Submit sees them, and the error handler
  // above supplies the text.
  server.set_payload_max_length(limits_.maxBody);
  // The browser's game reads and submits from its own page's origin; nothing
  // here rides on cookies, so any origin may.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // Browsers send this preflight before a cross-origin POST of JSON. They may reuse the answer for
  // 86400 seconds, one day.
  server.Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "86400");
  });
}

}  // namespace cascade::server
