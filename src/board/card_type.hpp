#pragma once

#include <cstddef>

namespace cascade {

enum class CardType : int { Normal = -1, Undo = 0, Wild = 1, Rocky = 2, Bomby = 3, Diamond = 4 };
// The power-up types, Undo to the last one: the size of every per-type table (board/card_types.hpp).
inline constexpr std::size_t kPowerUpTypes = 5;

inline int ToInt(CardType t) { return static_cast<int>(t); }

}  // namespace cascade
