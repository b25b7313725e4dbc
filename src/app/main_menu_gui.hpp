#pragma once
// The main menu's play, daily deal and challenges actions.
#include "app/challenge_list.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace cascade {

class MainMenuGUI : public eng::Component {
 public:
  eng::Ref<ChallengeList> ChallengesPanel;

  void Start() override;
  void LoadGameWithTheme();
  // Today's daily deal: its game in play, or a new one from the fixed start.
  void PlayDaily();
  void SetGameModeRegular();
  void ShowChallengesUI();
};

}  // namespace cascade
