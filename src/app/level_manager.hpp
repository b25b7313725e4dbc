#pragma once
// Loads scenes and, when a scene starts, sets up its advert surfaces.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace cascade {

class MainMenuGUI;

class LevelManager : public eng::Component {
 public:
  static inline const std::string mainSceneName = "1_Main_Menu";
  static inline const std::string gameSceneName = "2_Game_Phone";
  std::string currentSceneName;
  eng::Ref<MainMenuGUI> m_mainMenuGUI;

  void Start() override;
  void LoadGame() { LoadScene(gameSceneName); }
  void LoadMainMenu();
  void LoadScene(const std::string& name);
  void DoManualAnimationCleanup();
  eng::Routine DelayedCrossPromo(bool showCrossPromo);
};

}  // namespace cascade
