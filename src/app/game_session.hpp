#pragma once
// What the app shell asks of the game in play without knowing the board: the
// game controller derives from it and registers at its start step.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace cascade {

class GameSession : public eng::Component {
 public:
  static inline eng::Ref<GameSession> registered;

  // A save is being written; leaving the scene now would cut it short.
  virtual bool IsSaving() const = 0;
};

}  // namespace cascade
