#include "devtools/autoplay.hpp"

#include <ostream>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "devtools/driver.hpp"
#include "progression/discard_button.hpp"

namespace cascade {

namespace {

// Merge where it can; else start an empty column; else build a descending
// column; else discard; else anywhere that takes the card.
int ChooseColumn(GameManager& gm) {
  Card* front = gm.deckCardSlot.empty() || !gm.deckCardSlot[0] ? nullptr : gm.deckCardSlot[0]->GetNextCard();
  if (!front) return -2;
  int best = -2, bestRank = 99;
  for (int c = 0; c < GameManager::kColumns; ++c) {
    Card* last = gm.slots[c].get();
    if (!last || gm.lockCards[c]) continue;
    bool full = last->Index >= gm.MaxColumnSize;
    bool merges = !last->IsColumnBase() && (last->value == front->value || front->Type == CardType::Wild ||
                                            last->Type == CardType::Wild);
    int rank = 99;
    if (merges)
      rank = 0;
    else if (full)
      continue;
    else if (last->IsColumnBase())
      rank = 1;
    else if (last->value > front->value)
      rank = 2 + (last->value - front->value);
    else
      rank = 20 + (front->value - last->value) + last->Index;
    if (rank < bestRank) {
      bestRank = rank;
      best = c;
    }
  }
  if (bestRank >= 20 && gm.discardB && !gm.discardB->IsDeplete() && gm.discardB->discardable) return -1;
  return best;
}

}  // namespace

std::vector<AutoplayGame> Autoplay(const AutoplayOptions& options, std::ostream* report) {
  std::vector<AutoplayGame> games;
  Driver driver(options.dataFolder, options.seed);
  for (int g = 0; g < options.games; ++g) {
    if (!driver.Start()) break;
    GameManager* gm = driver.game();
    AutoplayGame result;
    int clearsSeen = 0;
    // Closing popups and waiting are not moves; the step cap only guards
    // against a board that never yields one.
    for (int step = 0; result.moves < options.maxMoves && gm && step < options.maxMoves * 4; ++step) {
      if (gm->IsDeadEnd) {
        result.finished = true;
        break;
      }
      if (driver.PopupOnScreen()) {
        driver.ClosePopup();
        driver.Settle();
        continue;
      }
      int target = ChooseColumn(*gm);
      if (target == -2) {
        driver.Frames(1);
        continue;
      }
      int before = GameManager::highestValue;
      driver.Drag(target);
      driver.Settle();
      if (GameManager::highestValue >= 11 && before < 11) ++clearsSeen;
      ++result.moves;
    }
    result.score = gm ? gm->GetScore() : 0;
    result.highestValue = GameManager::highestValue;
    result.clears = clearsSeen;
    if (gm && gm->IsDeadEnd) gm->EndGame();
    driver.Seconds(1);
    games.push_back(result);
    if (report)
      *report << "game " << g + 1 << ": score " << result.score << ", moves " << result.moves << ", highest "
              << (1 << result.highestValue) << (result.finished ? ", game over" : ", move cap") << "\n";
  }
  return games;
}

}  // namespace cascade
