#pragma once
// Frames drawn without a display: the SDL software renderer on a surface.
// Needs no video subsystem, so it works on a headless machine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/sdl/sdl_renderer.hpp"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {
class Engine;
}

namespace eng::sdl {

class OffscreenTarget {
 public:
  OffscreenTarget(int w, int h, DrawPath path = DrawPath::Prescaled);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  int width() const { return w_; }
  int height() const { return h_; }
  // Sets e.screenSize to this target's size and draws one frame (nothing
  // when it is the frame drawn last).
  void Render(Engine& e);
  // Draws the frame even when unchanged.
  void Redraw(Engine& e);
  // RGBA, rows top to bottom.
  std::vector<std::uint8_t> Pixels() const;
  // A screen has no alpha: saved opaque unless alpha is asked for (icons).
  bool SavePng(const std::string& path, bool alpha = false) const;
  Renderer* renderer() const { return renderer_.get(); }

 private:
  int w_, h_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

// One frame at w x h, saved as PNG; false (logged) on failure.
bool RenderToPng(Engine& e, const std::string& path, int w, int h, bool alpha = false);
// One frame at w x h: RGBA, rows top to bottom (screen y = h - 1 - row); empty on failure.
std::vector<std::uint8_t> RenderToPixels(Engine& e, int w, int h);

}  // namespace eng::sdl
