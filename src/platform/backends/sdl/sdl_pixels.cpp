#include "platform/backends/sdl/sdl_pixels.hpp"

#include "platform/render/quad_geometry.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/font_face.hpp"
#include "platform/render/sprites.hpp"

namespace eng::sdl::pixels {

std::uint32_t Pack(SDL_Color k) {
  return (static_cast<std::uint32_t>(k.r) << 24) | (static_cast<std::uint32_t>(k.g) << 16) |
         (static_cast<std::uint32_t>(k.b) << 8) | k.a;
}

namespace {
Uint8 Step(Uint8 v, int step) { return static_cast<Uint8>(std::min(255, (v + step / 2) / step * step)); }
}  // namespace

std::uint32_t SteppedTint(SDL_Color k) { return Pack({Step(k.r, 2), Step(k.g, 2), Step(k.b, 2), Step(k.a, 4)}); }

// The sprite's pixels times a tint, as the software renderer's colour mod
// would give them.
std::vector<std::uint8_t> TintedPixels(const SpriteImage& img, SDL_Color k) {
  std::vector<std::uint8_t> px(img.rgba.size());
  const int mul[4] = {k.r, k.g, k.b, k.a};
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((img.rgba[i] * mul[i % 4] + 127) / 255);
  return px;
}

void CutCovered(IRect& v, const IRect& o) {
  if (o.empty() || v.empty()) return;
  if (o.x0 <= v.x0 && o.x1 >= v.x1) {
    if (o.y0 <= v.y0 && o.y1 > v.y0) v.y0 = o.y1;
    if (o.y1 >= v.y1 && o.y0 < v.y1) v.y1 = o.y0;
  }
  if (o.y0 <= v.y0 && o.y1 >= v.y1) {
    if (o.x0 <= v.x0 && o.x1 > v.x0) v.x0 = o.x1;
    if (o.x1 >= v.x1 && o.x0 < v.x1) v.x1 = o.x0;
  }
}

IRect MiddleOf(const std::vector<std::uint8_t>& px, int w, int h, std::uint8_t want) {
  const PixelRect m = AlphaMiddle(px.data(), w, h, want);
  return {m.x, m.y, m.x + m.w, m.y + m.h};
}

// src (sw x sh, tightly packed) at w x h, with the filter the software
// renderer scales with as it draws.
std::vector<std::uint8_t> Stretched(std::vector<std::uint8_t> src, int sw, int sh, int w, int h) {
  if (w == sw && h == sh) return src;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), sw, sh, 32, sw * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (from && to) SDL_SoftStretchLinear(from, nullptr, to, nullptr);
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  return px;
}

SDL_Color Unpack(std::uint32_t tint) {
  return {static_cast<Uint8>(tint >> 24), static_cast<Uint8>(tint >> 16), static_cast<Uint8>(tint >> 8),
          static_cast<Uint8>(tint)};
}

// A sprite tinted, then scaled to w x h.
std::vector<std::uint8_t> ScaledPixels(const SpriteImage& img, int w, int h, std::uint32_t tint) {
  return Stretched(tint == 0xffffffffu ? img.rgba : TintedPixels(img, Unpack(tint)), img.w, img.h, w, h);
}

// Text coverage (white) tinted, then scaled to w x h.
std::vector<std::uint8_t> TextPixels(const TextBitmap& b, int w, int h, SDL_Color k) {
  std::vector<std::uint8_t> px(b.rgba.size());
  const int mul[4] = {k.r, k.g, k.b, k.a};
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((b.rgba[i] * mul[i % 4] + 127) / 255);
  return Stretched(std::move(px), b.w, b.h, w, h);
}

// src (sw x sh) laid over dst (dw x dh) with its top left at (x, y): the
// exact "over" of straight alpha, so the result blended onto a screen gives
// what blending the two in turn would.
void Over(std::vector<std::uint8_t>& dst, int dw, int dh, const std::vector<std::uint8_t>& src, int sw, int sh, int x,
          int y) {
  for (int r = std::max(0, -y); r < sh && y + r < dh; ++r)
    for (int q = std::max(0, -x); q < sw && x + q < dw; ++q) {
      const std::uint8_t* s = &src[(static_cast<std::size_t>(r) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(q)) * 4];
      const int sa = s[3];
      if (sa == 0) continue;
      std::uint8_t* d = &dst[(static_cast<std::size_t>(y + r) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x + q)) * 4];
      if (sa == 255) {
        std::copy(s, s + 4, d);
        continue;
      }
      const int da = d[3];
      const int ws = sa * 255, wd = da * (255 - sa), total = ws + wd;  // weights, 255 x alpha
      for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * ws + d[k] * wd + total / 2) / total);
      d[3] = static_cast<std::uint8_t>((total + 127) / 255);
    }
}

void Put(std::string& key, const void* v, std::size_t n) { key.append(static_cast<const char*>(v), n); }

SDL_Texture* Upload(SDL_Renderer* r, const void* rgba, int w, int h, Uint32 format) {
  SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  if (format == SDL_PIXELFORMAT_RGBA32) {
    SDL_UpdateTexture(t, nullptr, rgba, w * 4);
  } else {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, format, px.data(), w * 4);
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace eng::sdl::pixels
