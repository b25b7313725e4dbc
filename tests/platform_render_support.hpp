/*
 * Renders an engine scene to memory and lets tests read colours back from it. The fixture owns the
 * engine and its camera, tests add sprites and other objects, Render fills px, and the probes read
 * px by screen pixel or by world point. A probe needs a render before it and shows the scene as it
 * stood then, so a later change to the scene needs another Render.
 */
#pragma once
// A frame drawn offscreen for pixel tests: 1080 x 1920 with the camera at the
// origin, 100 pixels per world unit, world (0, 0) at the screen centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backends/sdl/offscreen.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"

namespace cascade::testsupport {

using namespace eng;

struct Rgba {
  int r, g, b, a;
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int W = 1080, H = 1920;
  Engine e;
  LogCapture log;
  Camera* cam = nullptr;
  std::vector<std::uint8_t> px;

  void SetUp() override {
    Log::SetConsole(false);
    GameObject* go = e.CreateObject("Main Camera");
    go->tag = "MainCamera";
    cam = &go->AddComponent<Camera>();
    // Half the view height in world units: 2 * 9.6 = 19.2 units over 1920 pixels gives the 100
    // pixels per unit.
    cam->orthographicSize = 9.6f;
    cam->backgroundColor = {0.0f, 0.0f, 0.4f, 1};
  }

  SpriteRenderer& Sprite(Vec3 pos, Color c, int order = 0, Vec2 size = {1, 1}, const std::string& sprite = "white") {
    GameObject* go = e.CreateObject("sprite");
    go->transform().SetPosition(pos);
    auto& sr = go->AddComponent<SpriteRenderer>();
    sr.sprite = sprite;
    sr.color = c;
    sr.sortingOrder = order;
    sr.size = size;
    return sr;
  }

  void Render() {
    e.screenSize = {W, H};
    px = sdl::RenderToPixels(e, W, H);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(W * H * 4));
  }
  // Screen pixels, origin bottom left.
  Rgba At(int x, int y) const {
    // Rows are stored top first, so y = 0 reads row 1919. x must lie in 0..1079 and y in 0..1919.
    const std::uint8_t* p = &px[(static_cast<std::size_t>(H - 1 - y) * W + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  Rgba AtWorld(Vec3 w) const {
    Vec3 s = cam->WorldToScreenPoint(w);
    return At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // Alpha is not compared. With the default tolerance a channel wanted at 0.4, which is 102,
  // accepts 99 to 105.
  static bool Near(Rgba a, Color c, int tol = 3) {
    return std::abs(a.r - static_cast<int>(std::lround(c.r * 255))) <= tol &&
           std::abs(a.g - static_cast<int>(std::lround(c.g * 255))) <= tol &&
           std::abs(a.b - static_cast<int>(std::lround(c.b * 255))) <= tol;
  }
  bool IsBackground(Rgba a) const { return Near(a, cam->backgroundColor); }
  int CountNonBackground(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!IsBackground(At(x, y))) ++n;
    return n;
  }
};

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1};

}  // namespace cascade::testsupport
