#pragma once
// The frame an executor drew last, over which sprites and at which output
// size: a list equal to it over the same generation and size draws the same
// pixels, so it is not drawn again.
#include <chrono>
#include <cstdint>

#include "platform/render/draw_list.hpp"
#include "platform/render/frame_builder.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng {

struct DrawnFrame {
  FrameRecord frame;
  bool valid = false;
  std::uint64_t generation = 0;
  int w = 0, h = 0;

  // The output still shows what was drawn over the sprites as they are now.
  bool Holds(int outW, int outH) const {
    return valid && outW == w && outH == h && SpriteLibrary::Instance().generation() == generation;
  }
  bool Same(const FrameRecord& f, int outW, int outH) const { return Holds(outW, outH) && f == frame; }
  // Call after drawing: sprites are painted when first drawn.
  void Remember(const FrameRecord& f, int outW, int outH) {
    generation = SpriteLibrary::Instance().generation();
    w = outW;
    h = outH;
    if (&f != &frame) frame = f;
    valid = true;
  }
  void Invalidate() { valid = false; }
};

// An executor's frame: e's list built into frame and drawn by draw() unless
// drawn shows it already at the output's w x h; the text cache's frame ends
// either way. The build's and the whole draw's milliseconds go into buildMs
// and drawMs. True when it drew.
template <class Draw>
bool BuildAndDraw(Engine& e, FrameRecord& frame, const DrawnFrame& drawn, int w, int h, Draw&& draw, double& buildMs,
                  double& drawMs) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  const Clock::time_point start = Clock::now();
  BuildFrame(e, frame);
  const Clock::time_point built = Clock::now();
  buildMs = ms(built - start);
  const bool same = drawn.Same(frame, w, h);
  if (!same) draw();
  FontCache::Instance().EndFrame();
  drawMs = ms(Clock::now() - built);
  return !same;
}

}  // namespace eng
