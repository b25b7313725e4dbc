#pragma once
// The floating chain label ("3 x") that rises and fades where a merge happens.
#include <array>
#include <vector>

#include "board/board_services.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {
class SpriteRenderer;
class TextMesh;
}  // namespace eng

namespace cascade {

class Multiplier : public BoardChainLabel {
 public:
  float timer = 2;
  eng::Ref<eng::SpriteRenderer> frame;
  eng::Ref<eng::SpriteRenderer> backing;
  std::vector<eng::Color> colors;
  std::array<eng::Color, 3> lightModeColors{eng::Color::Clear(), eng::Color::Clear(), eng::Color::Clear()};
  std::array<eng::Color, 3> darkModeColors{eng::Color::Clear(), eng::Color::Clear(), eng::Color::Clear()};
  eng::Ref<eng::TextMesh> score;
  int darkMode = 0;
  // Sideways step from the merge's spot, left for even chain positions and
  // right for odd: the labels of one chain, a card apart, never cover each other.
  float stagger = 0;

  void Awake() override;
  void Update() override;
  void Activate(int value) override;
  void ChangeColor(int value);
  // White or dark ink, whichever reads better on the backing; the frame follows.
  void FitInk();
  void SetDarkMode();
  void ChangeDarkMode();
};

}  // namespace cascade
