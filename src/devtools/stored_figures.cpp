#include "devtools/stored_figures.hpp"

#include "board/board_rules.hpp"
#include "board/game_manager.hpp"
#include "board/save_game_system.hpp"
#include "platform/store/player_prefs.hpp"
#include "platform/store/preference_store.hpp"
#include "progression/currency_manager.hpp"
#include "progression/level_system.hpp"

namespace cascade {

namespace {

using nlohmann::json;

// A board as its saved-game text, read back first when it comes from a record
// so that both sides are written by the same hand.
json BoardFigures(const BoardState& board) {
  json columns = json::array();
  for (const auto& column : board.columns) columns.push_back(ColumnText(column) + "|" + ColumnTypeText(column));
  // The game scene plays one deck; a record keeps a second, unused.
  std::span<const CardFace> deck;
  if (!board.decks.empty()) deck = board.decks.front();
  return {{"columns", columns}, {"deck", DeckText(deck) + "|" + DeckTypeText(deck)}};
}

json Figures(json board, int score, int level, int total, int best, int balance) {
  return {{"board", std::move(board)}, {"score", score}, {"level", level}, {"total", total},
          {"best", best},   {"balance", balance}};
}

}  // namespace

json FiguresOfApp(const GameManager* gm) {
  if (!gm || !gm->IsRegularGame()) {
    json figures = FiguresOnDisk(SaveGameSystem::LoadGame("MainSave"), eng::PlayerPrefs::Store());
    figures["balance"] = CurrencyManager::Balance();
    return figures;
  }
  BoardState board = gm->Board();
  // A game that has ended is saved as an empty board.
  if (gm->GameEnded()) board = {};
  const int level = gm->lvlSys ? gm->lvlSys->GetCurrentLevel() : 1;
  return Figures(BoardFigures(board), gm->GameEnded() ? 0 : gm->GetScore(), level, gm->totalScore, gm->highScore,
                 CurrencyManager::Balance());
}

json FiguresOnDisk(const std::optional<MainSave>& save, const eng::PreferenceStore& prefs) {
  BoardState board;
  if (save) board = ReadBoard(*save);
  return Figures(BoardFigures(board), save ? save->score : 0, save ? save->CurrentLevel : 1,
                 prefs.GetInt("TotalScore", 0), prefs.GetInt("HighScore", 0),
                 prefs.GetInt(CurrencyManager::creditsKey, 0));
}

}  // namespace cascade
