/*
 * Fixes the number of each card type; ToInt exposes it.
 */
#pragma once

namespace cascade {

enum class CardType : int { Normal = -1, Undo = 0, Wild = 1, Rocky = 2, Bomby = 3, Diamond = 4 };

inline int ToInt(CardType t) { return static_cast<int>(t); }

}  // namespace cascade
