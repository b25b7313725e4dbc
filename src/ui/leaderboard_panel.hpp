#pragma once
// The main menu's leaderboard: today's daily board and the all-time board
// from the online leaderboard, each with the player's rank, and the share
// line of the player's daily game. With no server configured it says so.
#include <string>

#include <nlohmann/json.hpp>

#include "ui/menu_panel.hpp"

namespace cascade {

class LeaderboardPanel : public MenuPanel {
 public:
  eng::Ref<eng::Text> DailyText;
  eng::Ref<eng::Text> AllTimeText;
  eng::Ref<eng::Text> ShareText;
  static constexpr int kRows = 5;

  void Show();
  void Hide() { SetShown(false); }
  // Shown, it reads the boards again once one of the player's games has
  // ranked: one finished just before the panel opened lands after it.
  void Update() override;

  // A board's lines as the panel shows them: "1. Ann  1,234" a row, and the
  // player's own rank below when it is not among them.
  static std::string BoardLines(const nlohmann::json& top, const nlohmann::json& around, const std::string& key);

 private:
  void Read(const std::string& board, eng::Ref<eng::Text> into);
  void ReadBoards();
  nlohmann::json top_[2], around_[2];
  std::size_t rankedSeen_ = 0;
};

}  // namespace cascade
