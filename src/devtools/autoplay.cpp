#include "devtools/autoplay.hpp"

#include <ostream>

#include "app/global.hpp"
#include "board/board_rules.hpp"
#include "board/game_manager.hpp"
#include "challenges/challenge_manager.hpp"
#include "devtools/driver.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "themes/theme_selector.hpp"
#include "ui/popup_manager.hpp"

namespace cascade {

// Merge where it can; else start an empty column; else build a descending
// column; else discard; else anywhere that takes the card.
int ChooseColumn(const GameManager& gm) {
  BoardState board = gm.Board();
  std::optional<CardFace> front = board.Front();
  if (!front) return -2;
  int best = -2, bestRank = 99;
  for (int c = 0; c < GameManager::kColumns; ++c) {
    if (gm.lockCards[c]) continue;
    const std::vector<CardFace>& column = board.columns[c];
    int size = static_cast<int>(column.size());
    bool empty = column.empty();
    bool merges = !empty && EqualOrEitherWild(*front, column.back());
    int rank = 99;
    if (merges)
      rank = 0;
    else if (size >= gm.MaxColumnSize)
      continue;
    else if (empty)
      rank = 1;
    else if (column.back().value > front->value)
      rank = 2 + (column.back().value - front->value);
    else
      rank = 20 + (front->value - column.back().value) + size;
    if (rank < bestRank) {
      bestRank = rank;
      best = c;
    }
  }
  auto* pile = dynamic_cast<const DiscardButton*>(gm.discardB.get());
  if (bestRank >= 20 && pile && !pile->IsDeplete() && pile->discardable) return -1;
  return best;
}

std::vector<AutoplayGame> Autoplay(const AutoplayOptions& options, std::ostream* report) {
  std::vector<AutoplayGame> games;
  Driver driver(options.dataFolder, options.seed);
  for (int g = 0; g < options.games; ++g) {
    bool started = options.challenge.empty() ? driver.Start() : driver.StartChallenge(options.challenge);
    if (!started) break;
    GameManager* gm = driver.game();
    Challenge* challenge = options.challenge.empty() || !Global::Challenges()
                               ? nullptr
                               : Global::Challenges()->GetCurrentChallenge();
    AutoplayGame result;
    int clearsSeen = 0;
    // Closing popups and waiting are not moves; the step cap only guards
    // against a board that never yields one.
    for (int step = 0; result.moves < options.maxMoves && gm && step < options.maxMoves * 4; ++step) {
      if (gm->IsDeadEnd) {
        result.finished = true;
        break;
      }
      // A challenge plays on to the end of its budget or time, so the score
      // tells how far past the goal the policy gets.
      if (challenge && challenge->GameOver()) {
        result.finished = true;
        break;
      }
      if (driver.PopupOnScreen()) {
        // A won challenge's result would leave for the menu; put it away to play on.
        auto* popups = driver.engine().FindObjectOfType<PopupManager>(true);
        if (challenge && popups && popups->OnScreen() && popups->OnScreen()->Type == PopupType::ChallengeResult) {
          popups->OnScreen()->Hide();
          continue;
        }
        ++result.popups;
        if (result.moves < AutoplayGame::kEarlyMoves) ++result.earlyPopups;
        driver.ClosePopup();
        driver.Settle();
        continue;
      }
      int target = ChooseColumn(*gm);
      if (target == -2) {
        driver.Frames(1);
        continue;
      }
      if (options.thinkSeconds > 0) driver.Seconds(options.thinkSeconds);
      int before = GameManager::highestValue;
      driver.Drag(target);
      driver.Settle();
      if (GameManager::highestValue >= 11 && before < 11) ++clearsSeen;
      ++result.moves;
    }
    result.score = gm ? gm->GetScore() : 0;
    result.won = challenge && challenge->IsComplete();
    result.highestValue = GameManager::highestValue;
    result.clears = clearsSeen;
    if (gm && gm->lvlSys) result.level = gm->lvlSys->CurrentLevel;
    if (ThemeSelector* themes = Global::Themes()) result.themesUnlocked = static_cast<int>(themes->unlockedThemes.size());
    if (gm && gm->IsDeadEnd) gm->EndGame();
    driver.Seconds(1);
    games.push_back(result);
    if (!report) continue;
    *report << "game " << g + 1 << ": score " << result.score << ", moves " << result.moves << ", highest "
            << (1 << result.highestValue);
    if (challenge) {
      *report << (result.won ? ", won" : ", lost") << "\n";
      continue;
    }
    *report << (result.finished ? ", game over" : ", move cap") << ", level " << result.level << ", themes "
            << result.themesUnlocked << ", popups " << result.popups << " (" << result.earlyPopups << " in the first "
            << AutoplayGame::kEarlyMoves << " moves)\n";
  }
  return games;
}

}  // namespace cascade
