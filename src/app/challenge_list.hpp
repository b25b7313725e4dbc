#pragma once
// The challenge list as the menus open it. The list itself lives with the
// challenges, floors above the main menu and the HUD, and derives from this.
#include "platform/core/component.hpp"

namespace cascade {

class Challenge;

class ChallengeList : public eng::Component {
 public:
  // Rebuilds the list from the whole catalogue.
  virtual void InitializeAll() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The details of one challenge, over the list.
  virtual void ShowInfo(Challenge* challenge) = 0;
};

}  // namespace cascade
