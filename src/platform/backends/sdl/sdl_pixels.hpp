#pragma once
// Pixel work done on the CPU for the SDL renderer: tints, prescaled copies,
// opaque middles, text bitmaps tinted, a face composed from its parts.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/damage.hpp"
#include "platform/core/math.hpp"

namespace eng {
struct SpriteImage;
struct TextBitmap;
}

namespace eng::sdl::pixels {

// A prescaled copy is made only up to this size, and a fading (part
// transparent) one only up to the smaller: each alpha step is its own copy.
inline constexpr int kMaxScaledPixels = 1 << 20;
inline constexpr int kMaxFadingPixels = 1 << 16;

inline Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
inline SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

std::uint32_t Pack(SDL_Color k);
// A tint packed with its channels rounded to steps, so a tween or a fade
// reuses a few copies; a step is below what the eye tells apart.
std::uint32_t SteppedTint(SDL_Color k);
SDL_Color Unpack(std::uint32_t tint);
std::vector<std::uint8_t> TintedPixels(const SpriteImage& img, SDL_Color k);

using eng::IRect;

// Cuts from v what o covers when o spans v across (a band off its top or
// bottom) or down (off its left or right).
void CutCovered(IRect& v, const IRect& o);
// AlphaMiddle (quad_geometry) as the pixel helpers count rects.
IRect MiddleOf(const std::vector<std::uint8_t>& px, int w, int h, std::uint8_t want);
std::vector<std::uint8_t> Stretched(std::vector<std::uint8_t> src, int sw, int sh, int w, int h);
std::vector<std::uint8_t> ScaledPixels(const SpriteImage& img, int w, int h, std::uint32_t tint);
std::vector<std::uint8_t> TextPixels(const TextBitmap& b, int w, int h, SDL_Color k);
// src drawn over dst at (x, y), as blending the two in turn would.
void Over(std::vector<std::uint8_t>& dst, int dw, int dh, const std::vector<std::uint8_t>& src, int sw, int sh, int x,
          int y);

// Either an opaque middle (copied unblended) or a clear one (a frame or a
// ring: not copied at all).
template <typename Tex>
void FindMiddle(Tex& t, const std::vector<std::uint8_t>& px) {
  IRect o = MiddleOf(px, t.w, t.h, 255);
  t.clear = o.empty();
  if (t.clear) o = MiddleOf(px, t.w, t.h, 0);
  t.ox = o.x0;
  t.oy = o.y0;
  t.ow = o.x1 - o.x0;
  t.oh = o.y1 - o.y0;
}

void Put(std::string& key, const void* v, std::size_t n);
template <typename T>
void Put(std::string& key, const T& v) {
  Put(key, &v, sizeof v);
}

// The software renderer blends a copy between like formats on its fast
// paths only: textures take the format of the surface drawn on.
SDL_Texture* Upload(SDL_Renderer* r, const void* rgba, int w, int h, Uint32 format = SDL_PIXELFORMAT_RGBA32);

}  // namespace eng::sdl::pixels
