#pragma once
// Paints distance-field shapes into an RGBA sprite image, anti-aliased by
// coverage. The engine's own sprites and a game's both use it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/sdf.hpp"
#include "platform/render/sprites.hpp"

namespace eng::sdf {

struct Bounds {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
};

class Paint {
 public:
  // unit: pixels per shape unit; the shape frame's origin is the image centre.
  Paint(int w, int h, float unit) : w_(w), h_(h), unit_(unit), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0.0f) {}
  explicit Paint(int size) : Paint(size, size, size / 2.0f) {}

  template <class F>
  void Fill(F&& sdf, Color c, Bounds b = {}) {
    EachDistance(b, sdf, Edge(), Edge(), [&](float d, float* px) { Over(px, c, Coverage(d)); });
  }
  template <class F>
  void Glow(F&& sdf, Color c, float sigma, bool hollow = false) {
    // Past this distance the glow adds under a hundred-thousandth of its alpha.
    const float fade = sigma * std::sqrt(2 * std::log(std::max(c.a, 1e-5f) * 1e5f));
    auto glow = [&](float d, float* px) { Over(px, c, d <= 0 ? 1.0f : std::exp(-(d * d) / (2 * sigma * sigma))); };
    if (hollow)
      EachDistance({}, [&](V p) { return std::abs(sdf(p)); }, fade, kNever, glow);
    else
      EachDistance({}, sdf, fade, 0.0f, glow);
  }
  template <class F>
  void Erase(F&& sdf, Bounds b = {}) {
    EachDistance(b, sdf, Edge(), Edge(), [&](float d, float* px) {
      float k = 1 - Coverage(d);
      for (int i = 0; i < 4; ++i) px[i] *= k;
    });
  }
  template <class F>
  void Shade(F&& fn) {
    Each({}, [&](V p, float* px) { Over(px, fn(p), 1); });
  }
  // Keeps only what lies inside the shape.
  template <class F>
  void Mask(F&& sdf) {
    EachDistance(
        {}, sdf, Edge(), Edge(),
        [&](float d, float* px) {
          float k = Coverage(d);
          for (int i = 0; i < 4; ++i) px[i] *= k;
        },
        false);  // what lies outside is cleared
  }
  // Draws a sprite image into the rect centred at c with half size half (shape units), tinted.
  void Blit(const SpriteImage& img, V c, V half, Color tint, float rotDeg = 0) {
    if (img.empty()) return;
    float reach = std::max(half.x, half.y) * 1.5f;
    Each({c.x - reach, c.y - reach, c.x + reach, c.y + reach}, [&](V p, float* px) {
      V q = Rot(p - c, -rotDeg);
      float u = (q.x / half.x + 1) * 0.5f, v = (1 - q.y / half.y) * 0.5f;
      if (u < 0 || u > 1 || v < 0 || v > 1) return;
      Color s = Sample(img, u, v);
      Color col{s.r * tint.r, s.g * tint.g, s.b * tint.b, 1};
      Over(px, col, s.a * tint.a);
    });
  }

  SpriteImage Done() const {
    SpriteImage img;
    img.w = w_;
    img.h = h_;
    img.rgba.resize(px_.size());
    for (std::size_t i = 0; i < px_.size(); i += 4) {
      float a = px_[i + 3];
      for (int k = 0; k < 3; ++k) {
        float c = a > 0 ? px_[i + k] / a : 0;
        img.rgba[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
      }
      img.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    Bleed(img);
    return img;
  }

  float unit() const { return unit_; }
  float halfW() const { return w_ / 2.0f / unit_; }
  float halfH() const { return h_ / 2.0f / unit_; }

 private:
  // Filtering blends in the colour of transparent pixels too: give them their
  // neighbours' colour (white when none) so scaled edges do not darken.
  static void Bleed(SpriteImage& img) {
    std::vector<std::uint8_t> src = img.rgba;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x)) * 4];
        if (p[3] != 0) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h) continue;
            const std::uint8_t* q = &src[(static_cast<std::size_t>(ny) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(nx)) * 4];
            if (q[3] == 0) continue;
            for (int k = 0; k < 3; ++k) sum[k] += q[k];
            ++n;
          }
        for (int k = 0; k < 3; ++k) p[k] = n ? static_cast<std::uint8_t>(sum[k] / n) : 255;
      }
  }

  static Color Sample(const SpriteImage& img, float u, float v) {
    float fx = u * static_cast<float>(img.w) - 0.5f, fy = v * static_cast<float>(img.h) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
      Color c = img.At(std::clamp(x, 0, img.w - 1), std::clamp(y, 0, img.h - 1));
      return Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a};  // premultiplied for filtering
    };
    auto mix = [](Color a, Color b, float t) {
      return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    Color c = mix(mix(at(x0, y0), at(x0 + 1, y0), tx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
    if (c.a <= 0) return Color::Clear();
    return {c.r / c.a, c.g / c.a, c.b / c.a, c.a};
  }
  float Coverage(float d) const { return std::clamp(0.5f - d * unit_, 0.0f, 1.0f); }
  static void Over(float* px, Color c, float coverage) {
    float a = c.a * coverage;
    px[0] = c.r * a + px[0] * (1 - a);
    px[1] = c.g * a + px[1] * (1 - a);
    px[2] = c.b * a + px[2] * (1 - a);
    px[3] = a + px[3] * (1 - a);
  }
  template <class F>
    requires std::is_invocable_v<F, V, float*, int, int>
  void Each(Bounds b, F&& fn) {
    // Clamped as floats first: the default bounds are far outside any image.
    auto px = [&](float v, int limit) { return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(limit) + 1)); };
    int xa = std::max(0, px(std::floor((b.x0 + halfW()) * unit_), w_) - 1);
    int xb = std::min(w_, px(std::ceil((b.x1 + halfW()) * unit_), w_) + 1);
    int ya = std::max(0, px(std::floor((halfH() - b.y1) * unit_), h_) - 1);
    int yb = std::min(h_, px(std::ceil((halfH() - b.y0) * unit_), h_) + 1);
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) {
        V p{(static_cast<float>(x) + 0.5f) / unit_ - halfW(), halfH() - (static_cast<float>(y) + 0.5f) / unit_};
        fn(p, &px_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) * 4], x, y);
      }
  }
  static constexpr float kNever = 1e30f;
  // Half the smooth edge: past it coverage is 0 or 1.
  float Edge() const { return 0.5f / unit_; }
  // Each with the shape's distance, asked once per tile where the whole tile
  // lies further out than outside or further in than inside (a distance field
  // changes no faster than the distance): there every pixel gets a distance
  // far past it, which paints what its own would; far outside, fn is not
  // called at all unless asked (it leaves the pixel as it is).
  template <class S, class F>
  void EachDistance(Bounds b, S&& sdf, float outside, float inside, F&& fn, bool outsideUnchanged = true) {
    constexpr int kTile = 8;
    constexpr float kFar = 1e9f;
    const float half = (kTile - 1) * 0.5f * 1.4143f / unit_;  // the tile's half diagonal
    const int tilesX = (w_ + kTile - 1) / kTile, tilesY = (h_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0.0f);
    for (int ty = 0; ty < tilesY; ++ty)
      for (int tx = 0; tx < tilesX; ++tx) {
        // The centre of the tile's first kTile x kTile pixels (edge tiles overhang the image).
        const float cx = static_cast<float>(tx * kTile) + kTile * 0.5f, cy = static_cast<float>(ty * kTile) + kTile * 0.5f;
        const float d = sdf(V{cx / unit_ - halfW(), halfH() - cy / unit_});
        tiles_[static_cast<std::size_t>(ty * tilesX + tx)] = d - half > outside ? kFar : d + half < -inside ? -kFar : 0.0f;
      }
    Each(b, [&](V p, float* px, int x, int y) {
      const float t = tiles_[static_cast<std::size_t>((y / kTile) * tilesX + x / kTile)];
      if (t == kFar && outsideUnchanged) return;
      fn(t != 0.0f ? t : sdf(p), px);
    });
  }
  template <class F>
  void Each(Bounds b, F&& fn) {
    Each(b, [&](V p, float* px, int, int) { fn(p, px); });
  }

  int w_, h_;
  std::vector<float> tiles_;  // per tile: far outside, far inside, or 0 (ask each pixel)
  float unit_;
  std::vector<float> px_;  // premultiplied
};

}  // namespace eng::sdf
