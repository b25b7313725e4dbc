#pragma once
// On a desktop build, starts every run with the score and best score cleared
// (a testing aid scenes may carry).
#include "platform/core/component.hpp"

namespace cascade {

class SaveWipe : public eng::Component {
 public:
  void Start() override;
};

}  // namespace cascade
