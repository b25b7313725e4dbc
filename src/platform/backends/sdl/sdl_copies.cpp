// The 1:1 copies of a frame: where each item lands in whole pixels, its
// prescaled texture or fill, what later opaque middles leave of it, and
// drawing those parts.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/backends/sdl/sdl_pixels.hpp"
#include "platform/backends/sdl/sdl_renderer.hpp"
#include "platform/render/quad_geometry.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::sdl {

using namespace pixels;

Renderer::Copy Renderer::PlaceCopy(const DrawItem& d) {
  Copy c;
  if (d.fill != FillMethod::None || d.color.a <= 0) return c;
  const bool text = d.kind == DrawKind::Text;
  if (!text && d.kind != DrawKind::Sprite && d.kind != DrawKind::Rect) return c;
  const SpriteImage* img = text ? nullptr : SpriteLibrary::Instance().Get(d.sprite);
  const Tex* tex = text ? TextTexture(d) : nullptr;
  if (text ? !tex : (!img || (d.sliced && img->slice.any()))) return c;
  const Affine& a = d.transform;
  const float len0 = std::hypot(a.m00, a.m10), len1 = std::hypot(a.m01, a.m11);
  // Only an unturned, unmirrored quad maps to a plain rect of pixels.
  if (!(a.m00 > 0 && a.m11 > 0 && std::abs(a.m10) <= 1e-4f * len0 && std::abs(a.m01) <= 1e-4f * len1)) return c;
  // Text is drawn from its piece's top left at the size it was rasterised.
  const Rect2 shown = text ? Rect2{{d.rect.min.x, d.rect.max.y - static_cast<float>(tex->h)},
                                   {d.rect.min.x + static_cast<float>(tex->w), d.rect.max.y}}
                      : d.preserveAspect ? FitAspect(d.rect, img->aspect())
                                         : d.rect;
  const float w = len0 * (shown.max.x - shown.min.x), h = len1 * (shown.max.y - shown.min.y);
  if (w < 0.01f || h < 0.01f) return c;
  const Vec2 centre = a.Apply(shown.Center());
  // Whole pixels as the software renderer truncates a float rect.
  c.w = static_cast<int>(w);
  c.h = static_cast<int>(h);
  c.x = static_cast<int>(centre.x - w / 2);
  c.y = static_cast<int>(height_ - centre.y - h / 2);
  c.img = img;
  c.text = tex;
  c.placed = true;
  SDL_Color k = ToSdl(d.color);
  c.col[0] = k.r;
  c.col[1] = k.g;
  c.col[2] = k.b;
  c.col[3] = k.a;
  if (c.w <= 0 || c.h <= 0) {
    c.prescaled = c.hidden = true;
    return c;
  }
  if (img && img->solid) {
    c.fill = true;
    for (int k = 0; k < 4; ++k) c.fillRgba[k] = static_cast<std::uint8_t>((img->rgba[k] * c.col[k] + 127) / 255);
    return c;
  }
  if (software_ || text) {
    c.tint = SteppedTint(k);
  } else {
    std::copy(c.col, c.col + 4, c.mod);
  }
  return c;
}

void Renderer::BindCopy(Copy& c) {
  if (c.fill && !c.prescaled) {
    c.prescaled = true;
    return;
  }
  // Onto a kept window surface in software a big translucent item (a
  // theme's decal over the screen) drawn scaled would make every redraw a
  // whole one: it is prescaled too, once it holds its alpha for two frames.
  const bool fadingToo = software_ && backKept_ && partial_;
  if (!c.img || c.prescaled || c.w * c.h > (c.col[3] == 255 || fadingToo ? kMaxScaledPixels : kMaxFadingPixels))
    return;
  // A new size waits until asked two frames running (AskedTwice), drawn
  // scaled meanwhile; one made and let go under the budget is made again at
  // once, so an eviction never changes what a frame shows.
  const ScaledKey key{c.img, c.img->version, c.w, c.h, c.tint};
  const bool askedBefore = scaledAsks_.Ask(key);
  if (frameCount_ > 1 && !scaled_.count(key) && !askedBefore) return;
  c.tex = ScaledTexture(*c.img, c.w, c.h, c.tint);
  if (!c.tex) return;
  c.prescaled = true;
}

void Renderer::PlanFrame(const FrameRecord& f) {
  scaledAsks_.NextFrame();
  const int n = static_cast<int>(f.items.size());
  copies_.assign(f.items.size(), {});
  std::vector<IRect> shown(f.items.size()), opaque(f.items.size());
  std::vector<int> occluders;
  for (std::size_t i = 0; i < f.items.size(); ++i) copies_[i] = PlaceCopy(f.items[i]);
  PlanFaces(f);
  for (Copy& c : copies_) {
    BindCopy(c);
    if (!c.prescaled || c.hidden) continue;
    c.shown = Parts({c.x, c.y, c.x + c.w, c.y + c.h});
    if (c.fill) {
      if (c.fillRgba[3] == 255) {
        c.ox0 = c.x;
        c.oy0 = c.y;
        c.ox1 = c.x + c.w;
        c.oy1 = c.y + c.h;
      }
    } else if (c.tex->ow > 0 && (c.tex->clear || c.mod[3] == 255)) {
      c.clear = c.tex->clear;
      c.ox0 = c.x + c.tex->ox;
      c.oy0 = c.y + c.tex->oy;
      c.ox1 = c.ox0 + c.tex->ow;
      c.oy1 = c.oy0 + c.tex->oh;
    }
  }
  for (int i = 0; i < n; ++i) {
    const DrawItem& d = f.items[static_cast<std::size_t>(i)];
    Copy& c = copies_[static_cast<std::size_t>(i)];
    IRect clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    if (d.clipped)
      clip = {static_cast<int>(std::floor(d.clip.min.x)), static_cast<int>(std::floor(height_ - d.clip.max.y)),
              static_cast<int>(std::floor(d.clip.min.x)) + static_cast<int>(std::ceil(d.clip.max.x - d.clip.min.x)),
              static_cast<int>(std::floor(height_ - d.clip.max.y)) +
                  static_cast<int>(std::ceil(d.clip.max.y - d.clip.min.y))};
    if (c.prescaled) {
      shown[static_cast<std::size_t>(i)] = c.shown.r[0] & clip;
      if (!c.clear) opaque[static_cast<std::size_t>(i)] = IRect{c.ox0, c.oy0, c.ox1, c.oy1} & clip;
      if (!opaque[static_cast<std::size_t>(i)].empty()) occluders.push_back(i);
    } else if (d.kind != DrawKind::Gradient) {
      // Drawn as it is; only skipped when hidden whole. A margin for filtering.
      shown[static_cast<std::size_t>(i)] =
          IRect{static_cast<int>(std::floor(d.screen.min.x)) - 2, static_cast<int>(std::floor(height_ - d.screen.max.y)) - 2,
                static_cast<int>(std::ceil(d.screen.max.x)) + 2, static_cast<int>(std::ceil(height_ - d.screen.min.y)) + 2} &
          clip;
    }
  }
  auto later = occluders.begin();
  for (int i = 0; i < n; ++i) {
    while (later != occluders.end() && *later <= i) ++later;
    Copy& c = copies_[static_cast<std::size_t>(i)];
    if (f.items[static_cast<std::size_t>(i)].kind == DrawKind::Gradient || c.hidden) continue;
    if (c.prescaled) {
      // A copy is cut to what shows of it.
      Parts v(shown[static_cast<std::size_t>(i)]);
      for (auto j = later; j != occluders.end() && !v.empty(); ++j) v.Cut(opaque[static_cast<std::size_t>(*j)]);
      c.hidden = v.empty();
      c.shown = v;
      continue;
    }
    IRect v = shown[static_cast<std::size_t>(i)];
    for (auto j = later; j != occluders.end() && !v.empty(); ++j) CutCovered(v, opaque[static_cast<std::size_t>(*j)]);
    if (v.empty()) c.hidden = true;
  }
}

void Renderer::DrawCopy(const Copy& c) {
  // What a copy draws: the parts that show, each a blended rim around a
  // middle copied as it is (or left out when clear). Through OpenGL each
  // draw call costs as much as blending thousands of pixels, so a copy's
  // pieces go out as at most two calls; a small middle stays in the rim's.
  rim_.clear();
  middle_.clear();
  for (int k = 0; k < c.shown.n; ++k) {
    const IRect& v = c.shown.r[k];
    IRect o = c.fill ? IRect{} : v & IRect{c.ox0, c.oy0, c.ox1, c.oy1};
    const bool split = !o.empty() && (c.clear || software_ ||
                                      static_cast<std::int64_t>(o.x1 - o.x0) * (o.y1 - o.y0) >= kSplitMiddlePixels);
    if (!split) {
      rim_.push_back(v);
      continue;
    }
    for (const IRect& r : {IRect{v.x0, v.y0, v.x1, o.y0}, IRect{v.x0, o.y1, v.x1, v.y1}, IRect{v.x0, o.y0, o.x0, o.y1},
                           IRect{o.x1, o.y0, v.x1, o.y1}})
      if (!r.empty()) rim_.push_back(r);
    if (!c.clear) middle_.push_back(o);
  }
  if (c.fill) {
    SDL_SetRenderDrawBlendMode(sdl_, c.fillRgba[3] == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, c.fillRgba[0], c.fillRgba[1], c.fillRgba[2], c.fillRgba[3]);
    std::vector<SDL_Rect>& rects = fillRects_;
    rects.clear();
    for (const IRect& v : rim_) rects.push_back({v.x0, v.y0, v.x1 - v.x0, v.y1 - v.y0});
    if (rects.empty()) return;
    if (software_) {
      ++cost_.draws;
      SDL_RenderFillRects(sdl_, rects.data(), static_cast<int>(rects.size()));
    } else {
      DrawPieces(nullptr, c, rim_);
    }
    return;
  }
  SDL_Texture* tex = c.tex->tex;
  if (software_) {
    SDL_SetTextureColorMod(tex, c.mod[0], c.mod[1], c.mod[2]);
    SDL_SetTextureAlphaMod(tex, c.mod[3]);
    auto blit = [&](const IRect& r, SDL_BlendMode mode) {
      SDL_SetTextureBlendMode(tex, mode);
      const SDL_Rect src{r.x0 - c.x, r.y0 - c.y, r.x1 - r.x0, r.y1 - r.y0}, dst{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
      ++cost_.draws;
      SDL_RenderCopy(sdl_, tex, &src, &dst);
    };
    for (const IRect& r : rim_) blit(r, SDL_BLENDMODE_BLEND);
    for (const IRect& r : middle_) blit(r, SDL_BLENDMODE_NONE);
    return;
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  DrawPieces(tex, c, rim_);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  DrawPieces(tex, c, middle_);
}

void Renderer::DrawPieces(SDL_Texture* tex, const Copy& c, const std::vector<IRect>& pieces) {
  if (pieces.empty()) return;
  const SDL_Color k = tex ? SDL_Color{c.mod[0], c.mod[1], c.mod[2], c.mod[3]}
                          : SDL_Color{c.fillRgba[0], c.fillRgba[1], c.fillRgba[2], c.fillRgba[3]};
  const float tw = c.tex ? static_cast<float>(c.tex->w) : 1, th = c.tex ? static_cast<float>(c.tex->h) : 1;
  verts_.clear();
  for (const IRect& r : pieces) {
    const float x0 = static_cast<float>(r.x0), y0 = static_cast<float>(r.y0), x1 = static_cast<float>(r.x1),
                y1 = static_cast<float>(r.y1);
    const float u0 = static_cast<float>(r.x0 - c.x) / tw, v0 = static_cast<float>(r.y0 - c.y) / th,
                u1 = static_cast<float>(r.x1 - c.x) / tw, v1 = static_cast<float>(r.y1 - c.y) / th;
    const SDL_Vertex a{{x0, y0}, k, {u0, v0}}, b{{x1, y0}, k, {u1, v0}}, d{{x0, y1}, k, {u0, v1}},
        e{{x1, y1}, k, {u1, v1}};
    for (const SDL_Vertex& q : {a, b, d, b, e, d}) verts_.push_back(q);
  }
  ++cost_.draws;
  SDL_RenderGeometry(sdl_, tex, verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
}

}  // namespace eng::sdl
