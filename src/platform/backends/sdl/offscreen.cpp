/*
 * Draws engine frames into a surface in memory and hands them out as raw bytes or a PNG. The
 * constructor builds the surface, the SDL renderer and the Renderer in that order; a failure on
 * the way leaves renderer_ null, and the drawing and reading methods then do nothing or return
 * empty or false. The two free functions wrap a target of their own around a single frame.
 */
#include "platform/backends/sdl/offscreen.hpp"

#include <SDL.h>

#include <cstring>

#include "platform/backends/sdl/png_file.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace eng::sdl {

OffscreenTarget::OffscreenTarget(int w, int h, DrawPath path) : w_(w), h_(h) {
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    Log::Error(Str("Offscreen: bad size ", w, "x", h));
    return;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  // A failed surface ends up here too, as sdl_ is then still null. A surface whose renderer failed
  // is freed by the destructor.
  if (!sdl_) {
    Log::Error(Str("Offscreen: cannot create a software renderer: ", SDL_GetError()));
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, path);
}

OffscreenTarget::~OffscreenTarget() {
  renderer_.reset();  // its textures belong to sdl_
  // The SDL renderer draws into surface_, so it goes before the surface does.
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::Render(Engine& e) {
  if (!ok()) return;
  e.screenSize = {static_cast<float>(w_), static_cast<float>(h_)};
  renderer_->DrawFrame(e);
  // SDL batches draw calls; unflushed ones would be missing when the surface's pixels are read
  // directly.
  SDL_RenderFlush(sdl_);
}

void OffscreenTarget::Redraw(Engine& e) {
  if (!ok()) return;
  renderer_->Invalidate();
  Render(e);
}

std::vector<std::uint8_t> OffscreenTarget::Pixels() const {
  if (!ok()) return {};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4);
  SDL_LockSurface(surface_);
  // Row by row, because pitch may include padding while the output is packed: at width 3, row 1
  // starts at byte 12.
  for (int y = 0; y < h_; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) * 4],
                static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch,
                static_cast<std::size_t>(w_) * 4);
  SDL_UnlockSurface(surface_);
  return out;
}

bool OffscreenTarget::SavePng(const std::string& path, bool alpha) const {
  if (!ok()) return false;
  std::string why;
  if (!sdl::SavePng(surface_, path, alpha, &why)) {
    Log::Error(Str("Screenshot: cannot write ", path, ": ", why));
    return false;
  }
  return true;
}

bool RenderToPng(Engine& e, const std::string& path, int w, int h, bool alpha) {
  OffscreenTarget t(w, h);
  if (!t.ok()) return false;
  t.Render(e);
  return t.SavePng(path, alpha);
}

std::vector<std::uint8_t> RenderToPixels(Engine& e, int w, int h) {
  OffscreenTarget t(w, h);
  if (!t.ok()) return {};
  t.Render(e);
  return t.Pixels();
}

}  // namespace eng::sdl
