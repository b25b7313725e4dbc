#pragma once
// Orthographic camera looking down +z. Screen points are pixels from the
// bottom left of the screen.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace eng {

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view height, world units
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
  // A screen's ground is opaque whatever the colour's alpha (a theme's may
  // be clear); a picture with a clear ground (the icon) keeps it.
  bool keepBackgroundAlpha = false;

  // The camera tagged "MainCamera", else the first camera found; null if none.
  static Camera* main();

 private:
  static Camera* FindMain();

 public:

  float aspect() const;  // width / height of the screen
  Vec3 ScreenToWorldPoint(Vec3 screen) const;  // screen.z is the distance in front of the camera
  Vec3 WorldToScreenPoint(Vec3 world) const;
  float pixelsPerUnit() const;
};

}  // namespace eng
