#pragma once
#include "platform/core/component.hpp"

namespace cascade {

// Marks a column base; it selects the open-slot glow of the theme.
class CardSlot : public eng::Component {};

}  // namespace cascade
