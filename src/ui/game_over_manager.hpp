#pragma once
// Fills the lose screen: the score, the best score and the level colour.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace eng {
class Text;
class Image;
}  // namespace eng

namespace cascade {

class GameOverManager : public eng::Component {
 public:
  eng::Ref<eng::Text> score;
  eng::Ref<eng::Text> highScore;
  eng::Ref<eng::Image> LevelBG;
  eng::Ref<eng::Text> LevelText;

  void Start() override;
  void OnEnable() override;
  static void OnModifyLocalization(std::string& text);

 private:
  void Fill();
};

}  // namespace cascade
