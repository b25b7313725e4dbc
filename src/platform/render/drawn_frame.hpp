#pragma once
// The frame an executor drew last, over which sprites and at which output
// size: a list equal to it over the same generation and size draws the same
// pixels, so it is not drawn again.
#include <cstdint>

#include "platform/render/draw_list.hpp"
#include "platform/render/sprites.hpp"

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

}  // namespace eng
