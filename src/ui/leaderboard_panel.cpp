/*
 * Fills two leaderboard texts, daily and all-time, from an online score server. ReadBoards starts
 * two requests per board, the top rows and the player's own place, and whichever answer comes
 * second draws the text through BoardLines. In top_ and around_ null means an answer is still
 * awaited, so Read resets both before asking. Update repeats the read when the server's ranked()
 * value changes while the panel is open.
 */
#include "ui/leaderboard_panel.hpp"

#include "platform/core/game_object.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/services/score_server.hpp"
#include "platform/ui/graphic.hpp"
#include "services/daily_deal.hpp"
#include "services/number_display.hpp"

namespace cascade {

namespace {

std::string Term(const char* term) { return eng::Localization::Get().GetTranslation(term); }

}  // namespace

std::string LeaderboardPanel::BoardLines(const nlohmann::json& top, const nlohmann::json& around,
                                         const std::string& key) {
  std::string out;
  bool listed = false;
  const nlohmann::json none = nlohmann::json::array();
  const auto& rows = top.is_object() && top.contains("entries") ? top["entries"] : none;
  for (const auto& r : rows) {
    if (!r.is_object()) continue;
    listed = listed || r.value("key", "") == key;
    // The int64 default makes value() read the score as 64 bits; a plain 0 would narrow it to int.
    out += std::to_string(r.value("rank", 0)) + ". " + r.value("name", "") + "  " +
           FormatIntegerN(r.value("score", std::int64_t{0}), 0, NumberCulture::Current()) + "\n";
  }
  if (rows.empty()) out = Term("LeaderboardEmpty") + "\n";
  int rank = around.is_object() ? around.value("rank", 0) : 0;
  // A player already listed is not repeated. With rank 12 outside the rows, "..." and a line
  // starting "12. " follow; rank 0 adds nothing.
  if (rank > 0 && !listed) out += "...\n" + std::to_string(rank) + ". " + Term("LeaderboardYou") + "\n";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void LeaderboardPanel::Show() {
  SetShown(true);
  auto& online = eng::ScoreServer::Get();
  if (ShareText) ShareText->text = "";
  if (!online.configured()) {
    for (auto* t : {DailyText.get(), AllTimeText.get()})
      if (t) t->text = Term("LeaderboardOffline");
    return;
  }
  for (auto* t : {DailyText.get(), AllTimeText.get()})
    if (t) t->text = "...";
  ReadBoards();
}

void LeaderboardPanel::Update() {
  auto& online = eng::ScoreServer::Get();
  // What it shows stays until the new answers come.
  if (Container && Container->activeSelf() && online.configured() && online.ranked() != rankedSeen_) ReadBoards();
}

void LeaderboardPanel::ReadBoards() {
  // Noted before the requests go out, so a game ranked while they are under way still makes Update
  // read again.
  rankedSeen_ = eng::ScoreServer::Get().ranked();
  Read("daily", DailyText);
  Read("alltime", AllTimeText);
}

void LeaderboardPanel::Read(const std::string& board, eng::Ref<eng::Text> into) {
  const int i = board == "daily" ? 0 : 1;
  top_[i] = around_[i] = nullptr;
  const std::string key = eng::ScoreServer::Get().PlayerKey();
  eng::Ref<LeaderboardPanel> self(this);
  auto show = [self, into, i, key, board](bool) {
    if (!self || !into) return;
    LeaderboardPanel& p = *self;
    if (p.top_[i].is_null() || p.around_[i].is_null()) return;  // the other answer is still to come
    // false marks a failed top request; the board then reads as unreachable even if the player's
    // own place arrived.
    if (!p.top_[i].is_object()) {
      into->text = Term("LeaderboardUnreachable");
      return;
    }
    into->text = BoardLines(p.top_[i], p.around_[i], key);
    // The player's daily game, as it would be shared.
    if (board == "daily" && p.ShareText && p.around_[i].is_object())
      for (const auto& r : p.around_[i].value("entries", nlohmann::json::array()))
        if (r.is_object() && r.value("key", "") == key)
          p.ShareText->text = DailyShareLine(DailyToday(), r.value("score", std::int64_t{0}), r.value("highest", 0));
  };
  auto& online = eng::ScoreServer::Get();
  online.Read(board + "?limit=" + std::to_string(kRows), [self, i, show](bool ok, const nlohmann::json& j) {
    if (!self) return;
    self->top_[i] = ok ? j : nlohmann::json(false);
    show(ok);
  });
  online.Read(board + "/around?n=0&key=" + key, [self, i, show](bool ok, const nlohmann::json& j) {
    if (!self) return;
    // A failure here becomes an empty object rather than false: the board is still drawn, just
    // without adding the player's rank or share line.
    self->around_[i] = ok ? j : nlohmann::json::object();
    show(ok);
  });
}

}  // namespace cascade
