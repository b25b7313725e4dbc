#pragma once
// The main menu's play and challenges actions.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace cascade {

class MainMenuGUI : public eng::Component {
 public:
  // The challenges list arrives with the challenge panels.
  eng::Ref<eng::GameObject> ChallengesPanel;

  void LoadGameWithTheme();
  void SetGameModeRegular();
  void ShowChallengesUI();
};

}  // namespace cascade
