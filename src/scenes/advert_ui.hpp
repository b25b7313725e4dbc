#pragma once
// The screen of our own rewarded advert: the logo, a fan of cards and a ring
// counting down, over everything and taking every touch while it shows.
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/services/publisher.hpp"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace cascade {

class Theme;

class AdvertScreen : public eng::AdvertPresenter {
 public:
  struct CardArt {
    int value = 1;  // exponent
    eng::Ref<eng::Image> body;
    eng::Ref<eng::Image> border;
    eng::Ref<eng::Text> face;
    eng::Vec2 home;
  };
  eng::Ref<eng::GameObject> Container;
  eng::Ref<eng::Image> Glow, GlowInner, Badge, Ring, RingTrack, CloseRing, CloseFill, CloseIcon;
  eng::Ref<eng::Text> Title, BadgeText, Seconds;
  std::vector<CardArt> Cards;
  float bob = 12;  // how far the cards float, reference units

  void Awake() override { Register(this); }
  void Update() override;
  void Present(eng::LocalPublisher& from) override;
  void Dismiss() override;
  bool presented() const { return from_ != nullptr; }
  // The player's close control.
  void Close();

 private:
  void Paint(const Theme& theme);
  eng::LocalPublisher* from_ = nullptr;
  float shownFor_ = 0;
};

// Builds the screen from "scenes/advert.json" and registers it.
void BuildAdvertUi();

}  // namespace cascade
