#pragma once
// The game scene's interface: the rolling score, the pause and lose menus
// (one panel), and the second-chance panels.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Text;
class Image;
class GameObject;
}  // namespace eng

namespace cascade {

class GUIMan : public eng::Component {
 public:
  eng::Ref<eng::GameObject> secondChance;
  eng::Ref<eng::GameObject> adFreeSecondChance;
  eng::Ref<eng::GameObject> buySecondChanceContainer;
  std::vector<eng::Ref<eng::Text>> scoreText;
  std::vector<eng::Ref<eng::Text>> highScoreText;
  float scoreSmoothDamp = 1;
  bool updateScore = false;
  bool scoreAnimating2048 = false;
  int currentScore = 0;
  int highScore = 0;
  int targetScore = 0;
  eng::Ref<eng::GameObject> menuPanel;
  eng::Ref<eng::GameObject> MenuIcons;
  eng::Ref<eng::Image> levelBG;
  eng::Ref<eng::Text> levelText;
  static eng::Event<bool> OnPause;

  void Start() override;
  void Update() override;

  void UpdateScore(int newScore) { UpdateScore(newScore, newScore); }
  void UpdateScore(int newScore, int newHighScore);
  void ScoreAnimation2048();
  void DisplayPauseMenu(bool displayMenu);
  void DisplayLoseMenu();
  void DisplaySecondChance(bool display) { Show(secondChance, display); }
  void AdFreeDisplaySecondChance(bool display) { Show(adFreeSecondChance, display); }
  void BuyDisplaySecondChance(bool display) { Show(buySecondChanceContainer, display); }

 private:
  static void Show(eng::Ref<eng::GameObject>& go, bool on);
};

}  // namespace cascade
