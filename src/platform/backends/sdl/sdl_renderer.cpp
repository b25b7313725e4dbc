#include "platform/backends/sdl/sdl_renderer.hpp"

#include "platform/backends/sdl/sdl_pixels.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/render/quad_geometry.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::sdl {

namespace {

using namespace pixels;

constexpr float kDeg = std::numbers::pi_v<float> / 180;

}  // namespace

// The renderer's context is current while it is being made or used.
std::string GlRendererName(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || std::string_view(info.name).substr(0, 6) != "opengl") return "";
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool OnTheCpu(const std::string& glRenderer) {
  for (const char* s : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (glRenderer.find(s) != std::string::npos) return true;
  return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync) {
  const char* forced = std::getenv("CASCADE_RENDERER");
  std::string force = forced ? forced : "";
  if (force == "gpu") force = "opengl";
  if (!force.empty() && force != "software" && force != "opengl") {
    Log::Warning(Str("Window: CASCADE_RENDERER '", force, "' is neither software nor opengl; choosing as usual"));
    force.clear();
  }
  SDL_Renderer* r = nullptr;
  if (force != "software") {
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!r) Log::Warning(Str("Window: no accelerated renderer (", SDL_GetError(), "), drawing in software"));
  }
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (r && force.empty() && !(driver && *driver)) {
    // OpenGL on the CPU holds a rasteriser thread a core, a JIT and a copy of
    // every texture, tens of MB; the software renderer keeps the window
    // surface between frames and redraws only what changed on it.
    const std::string gl = GlRendererName(r);
    if (OnTheCpu(gl)) {
      Log::Info(Str("Window: OpenGL runs on the CPU (", gl,
                    "): drawing in software on the window surface; CASCADE_RENDERER=opengl keeps OpenGL"));
      SDL_DestroyRenderer(r);
      r = nullptr;
    }
  } else if (r && force == "opengl") {
    Log::Info("Window: OpenGL, as CASCADE_RENDERER says");
  }
  if (!r) {
    if (force == "software") Log::Info("Window: drawing in software on the window surface, as CASCADE_RENDERER says");
    // Else SDL backs the window surface with a texture of a new OpenGL
    // renderer: the surface is to be the window's own (X11: shared memory).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) Log::Error(Str("Window: cannot create a renderer: ", SDL_GetError()));
  return r;
}

Renderer::Renderer(SDL_Renderer* target, DrawPath path) : sdl_(target), path_(path), format_(SDL_PIXELFORMAT_RGBA32) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl_, &info) == 0)
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string(info.name) == "software";
  // A window's surface is typically XRGB8888: ARGB8888 copies onto it blend fast.
  if (SDL_Window* w = software_ ? SDL_RenderGetWindow(sdl_) : nullptr)
    if (SDL_Surface* s = SDL_GetWindowSurface(w))
      if (s->format->format == SDL_PIXELFORMAT_XRGB8888 || s->format->format == SDL_PIXELFORMAT_ARGB8888)
        format_ = SDL_PIXELFORMAT_ARGB8888;
  // A window's OpenGL context is current while its renderer is being made.
  // On X11 Mesa's software rasterisers put the back buffer out with a copy
  // and keep it; elsewhere (Wayland's buffers, a GPU's) it may be another one.
  // A software renderer's window surface is ours: it holds the last frame
  // until the window is resized.
  const char* video = SDL_GetCurrentVideoDriver();
  SDL_Window* window = SDL_RenderGetWindow(sdl_);
  backKept_ = window && !SDL_GetRenderTarget(sdl_) &&
              (software_ || (video && std::string(video) == "x11" && OnTheCpu(GlRendererName(sdl_))));
}

Renderer::~Renderer() {
  for (auto* m : {&sprites_, &texts_})
    for (auto& [k, t] : *m) Drop(t);
  for (auto& [k, t] : tinted_) Drop(t);
  for (auto& [k, t] : scaled_) Drop(t);
  for (auto& [k, t] : faces_) Drop(t);
  if (gradient_) SDL_DestroyTexture(gradient_);
  if (kept_) SDL_DestroyTexture(kept_);
}

// ------------------------------------------------------------ primitives

void Renderer::DrawQuad(const Tex& base, const Affine& a, float x0, float y0, float x1, float y1, Color c, float u0,
                        float v0, float u1, float v1) {
  if (c.a <= 0 || x1 <= x0 || y1 <= y0) return;
  const Tex& t = Tinted(base, c);
  const float len0 = std::hypot(a.m00, a.m10), len1 = std::hypot(a.m01, a.m11);
  if (len0 * (x1 - x0) < 0.01f || len1 * (y1 - y0) < 0.01f) return;  // edge on
  SDL_Color col = ToSdl(c);
  const float dot = a.m00 * a.m01 + a.m10 * a.m11;

  if (std::abs(dot) <= 1e-4f * len0 * len1) {
    // A rotated (possibly mirrored) rectangle: a plain copy, filtered.
    SDL_Rect src{static_cast<int>(std::lround(u0 * t.w)), static_cast<int>(std::lround((1 - v1) * t.h)),
                 static_cast<int>(std::lround((u1 - u0) * t.w)), static_cast<int>(std::lround((v1 - v0) * t.h))};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_SetTextureColorMod(t.tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(t.tex, col.a);
    Vec2 centre = a.Apply({(x0 + x1) / 2, (y0 + y1) / 2});
    float w = len0 * (x1 - x0), h = len1 * (y1 - y0);
    SDL_FRect dst{centre.x - w / 2, height_ - centre.y - h / 2, w, h};
    const float det = a.m00 * a.m11 - a.m01 * a.m10;
    const float angle = std::atan2(a.m10, a.m00) / kDeg;
    if (det > 0 && std::abs(a.m10) <= 1e-4f * len0 && a.m00 > 0) {
      ++cost_.draws;
      SDL_RenderCopyF(sdl_, t.tex, &src, &dst);
    } else {
      // SDL turns clockwise on a y-down screen: the same sense as ours, negated.
      ++cost_.draws;
      SDL_RenderCopyExF(sdl_, t.tex, &src, &dst, -angle, nullptr, det < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
    return;
  }

  // Sheared (turned about more than one axis): two textured triangles.
  SDL_SetTextureColorMod(t.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(t.tex, 255);
  const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  const SDL_FPoint uv[4] = {{u0, 1 - v0}, {u1, 1 - v0}, {u1, 1 - v1}, {u0, 1 - v1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    Vec2 p = a.Apply(local[i]);
    v[i] = {{p.x, height_ - p.y}, col, uv[i]};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  ++cost_.draws;
  SDL_RenderGeometry(sdl_, t.tex, v, 4, idx, 6);
}

void Renderer::DrawRadial(const Tex& base, const Affine& a, float x0, float y0, float x1, float y1, Color c,
                          float startDeg, float sweepDeg) {
  if (c.a <= 0 || sweepDeg == 0) return;
  const RadialFan fan = RadialFill(startDeg, sweepDeg);
  if (fan.whole) return DrawQuad(base, a, x0, y0, x1, y1, c);
  const Tex& t = Tinted(base, c);
  SDL_SetTextureColorMod(t.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(t.tex, 255);
  SDL_Color col = ToSdl(c);
  auto vertex = [&](Vec2 uv) {
    Vec2 p = a.Apply({x0 + uv.x * (x1 - x0), y0 + uv.y * (y1 - y0)});
    return SDL_Vertex{{p.x, height_ - p.y}, col, {uv.x, 1 - uv.y}};
  };
  std::vector<SDL_Vertex> verts;
  for (int i = 0; i < fan.count; ++i) verts.push_back(vertex(fan.point[i]));
  std::vector<int> idx;
  for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  ++cost_.draws;
  SDL_RenderGeometry(sdl_, t.tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void Renderer::DrawSliced(const Tex& t, const SpriteImage& img, const Affine& a, float x0, float y0, float x1,
                          float y1, Vec2 scale, Color c) {
  if (c.a <= 0) return;
  Affine at = a;
  SlicePatches nine;
  if (!SliceNine({{x0, y0}, {x1, y1}}, img.slice, t.w, t.h, scale, at, nine)) return;
  for (const QuadPatch& p : nine.patch)
    DrawQuad(t, at, p.rect.min.x, p.rect.min.y, p.rect.max.x, p.rect.max.y, c, p.uv.min.x, p.uv.min.y, p.uv.max.x,
             p.uv.max.y);
}

// ------------------------------------------------------------ frame

bool Renderer::DrawFrame(Engine& e) {
  cost_ = {};
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  // Execute remembers the frame: sprites are painted as it draws.
  return BuildAndDraw(e, frame_, drawn_, ow, oh, [&] { Execute(frame_); }, cost_.buildMs, cost_.drawMs);
}

void Renderer::Execute(const FrameRecord& f) {
  ++frameCount_;
  tintAsks_.NextFrame();
  const Vec2 screen = f.screenSize;
  if (screen.x < 1 || screen.y < 1) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  const OutputMap map = OutputMap::Of(screen, ow, oh);
  height_ = map.height;
  const bool oneToOne = static_cast<float>(ow) == screen.x && static_cast<float>(oh) == screen.y;
  // Kept on the back buffer (or window surface) where a present keeps it,
  // else in a texture of ours copied out after (not in software: that copy
  // costs as much as the frame).
  bool keep = partial_ && oneToOne && (backKept_ || (!software_ && KeepTexture(ow, oh)));
  const bool toTexture = keep && !backKept_;
  // Planned first: how each item is drawn is part of what it looks like.
  copies_.clear();
  if (path_ == DrawPath::Prescaled && oneToOne) PlanFrame(f);
  nextWay_.assign(copies_.size(), 0);
  for (std::size_t i = 0; i < copies_.size(); ++i)
    nextWay_[i] = copies_[i].hidden ? 1
                  : copies_[i].fill ? 2
                  : copies_[i].prescaled ? reinterpret_cast<std::uintptr_t>(copies_[i].tex)
                                         : 0;
  Damage damage;
  damage.full = true;
  const auto reach = [&](std::size_t j) { return Reach(f.items[j]); };
  if (keep && keptValid_ && drawn_.Holds(ow, oh)) {
    damage = FindDamage(drawn_.frame, drawnBounds_, drawnWay_, f, nextWay_, reach, nextBounds_);
    // The software renderer cuts the source of a clipped scaled copy in
    // whole pixels, so a scaled item drawn in part would not match it drawn
    // whole: a region takes in all of each one it touches.
    if (software_) TakeInWhole(damage, nextBounds_, ScaledItems(f), {0, 0, ow, oh});
    // A whole frame goes straight to the window: copying the kept one out
    // costs as much again. The next frame that changes less is drawn whole
    // into the kept texture.
    if (damage.full && toTexture) keep = false;
  } else if (keep) {
    damage = WholeDamage(f.items.size(), reach, nextBounds_);
  }
  if (keep && toTexture) SDL_SetRenderTarget(sdl_, kept_);
  SDL_RenderSetScale(sdl_, map.scale.x, map.scale.y);

  presentRects_.clear();
  if (damage.full) {
    DrawItems(f, nullptr);
    cost_.redrawn = 1;
  } else {
    for (const IRect& r : damage.rects) presentRects_.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    double area = 0;
    for (const IRect& r : damage.rects) {
      DrawItems(f, &r);
      area += static_cast<double>(r.x1 - r.x0) * static_cast<double>(r.y1 - r.y0);
    }
    cost_.redrawn = area / (static_cast<double>(ow) * static_cast<double>(oh));
  }
  region_ = nullptr;
  clipOn_ = false;
  SDL_RenderSetClipRect(sdl_, nullptr);
  if (keep && toTexture) {
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderCopy(sdl_, kept_, nullptr, nullptr);
  }
  keptValid_ = keep;
  if (keep) {
    drawnBounds_.swap(nextBounds_);
    drawnWay_.swap(nextWay_);
  }
  EvictTextures();
  // Read after drawing: sprites are painted when first drawn.
  drawn_.Remember(f, ow, oh);
}

const std::vector<bool>& Renderer::ScaledItems(const FrameRecord& f) {
  scaledItems_.assign(f.items.size(), true);
  for (std::size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& d = f.items[i];
    // A full-screen gradient is copied 1:1, as is text at the size it was rasterised.
    bool oneToOne = d.kind == DrawKind::Gradient;
    if (i < copies_.size()) {
      const Copy& c = copies_[i];
      oneToOne = oneToOne || c.hidden || c.prescaled || (c.placed && c.text && c.w == c.text->w && c.h == c.text->h);
    }
    scaledItems_[i] = !oneToOne;
  }
  return scaledItems_;
}

void Renderer::Present() {
  SDL_Window* window = software_ && backKept_ && keptValid_ ? SDL_RenderGetWindow(sdl_) : nullptr;
  if (!window || presentRects_.empty()) {
    SDL_RenderPresent(sdl_);
    return;
  }
  // The rest of the window already shows the same pixels.
  SDL_RenderFlush(sdl_);
  SDL_UpdateWindowSurfaceRects(window, presentRects_.data(), static_cast<int>(presentRects_.size()));
}

void Renderer::DrawItems(const FrameRecord& f, const IRect* region) {
  const Vec2 screen = f.screenSize;
  region_ = region;
  clipOn_ = true;  // forces the first ApplyClip to set it
  clipSet_ = {-1, -1, -1, -1};
  ApplyClip(DrawItem{});
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  // The frame's ground is opaque unless its camera keeps a clear one (the icon).
  SDL_SetRenderDrawColor(sdl_, Byte(f.background.r), Byte(f.background.g), Byte(f.background.b), Byte(f.background.a));
  // An opaque gradient first covers every pixel the clear would.
  const DrawItem* first = f.items.empty() ? nullptr : &f.items.front();
  const bool covered = first && first->kind == DrawKind::Gradient && first->gradient && !first->clipped &&
                       std::all_of(first->gradient->colors.begin(), first->gradient->colors.end(),
                                   [](const Color& c) { return c.a >= 1; });
  if (!covered) {
    // A clear ignores the clip: a region is filled instead.
    if (region) {
      const SDL_Rect r{region->x0, region->y0, region->x1 - region->x0, region->y1 - region->y0};
      ++cost_.draws;
      SDL_RenderFillRect(sdl_, &r);
    } else {
      SDL_RenderClear(sdl_);
    }
  }
  for (std::size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& d = f.items[i];
    if (region && (nextBounds_[i] & *region).empty()) continue;
    if (!copies_.empty()) {
      const Copy& c = copies_[i];
      if (c.hidden) continue;
      if (c.prescaled) {
        ApplyClip(d);
        DrawCopy(c);
        continue;
      }
    }
    ApplyClip(d);
    switch (d.kind) {
      case DrawKind::Gradient:
        if (d.gradient) DrawGradient(*d.gradient, screen);
        break;
      case DrawKind::Sprite:
      case DrawKind::Rect:
      case DrawKind::Particle: DrawSprite(d); break;
      case DrawKind::Text: DrawText(d); break;
    }
  }
}

IRect Renderer::Reach(const DrawItem& d) {
  if (d.kind != DrawKind::Text) return ItemBounds(d, height_);
  const Tex* tex = TextTexture(d);
  if (!tex) return ItemBounds(d, height_);
  const Rect2 piece = d.transform.Bounds({{d.rect.min.x, d.rect.max.y - static_cast<float>(tex->h)},
                                          {d.rect.min.x + static_cast<float>(tex->w), d.rect.max.y}});
  return ItemBounds(d, height_, &piece);
}

bool Renderer::KeepTexture(int w, int h) {
  if (kept_ && keptW_ == w && keptH_ == h) return true;
  if (kept_) SDL_DestroyTexture(kept_);
  kept_ = nullptr;
  keptValid_ = false;
  if (keepFailed_) return false;
  if (SDL_RenderTargetSupported(sdl_))
    kept_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!kept_) {
    keepFailed_ = true;
    Log::Warning(Str("Renderer: cannot keep the last frame (", SDL_GetError(), "); every frame is drawn whole"));
    return false;
  }
  SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
  keptW_ = w;
  keptH_ = h;
  return true;
}

void Renderer::ApplyClip(const DrawItem& d) {
  IRect want{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  bool on = false;
  if (d.clipped) {
    const PixelRect p = ClipPixels(d.clip, height_);
    want = {p.x, p.y, p.x + p.w, p.y + p.h};
    on = true;
  }
  if (region_) {
    want = want & *region_;
    on = true;
  }
  if (on == clipOn_ && (!on || (want.x0 == clipSet_.x0 && want.y0 == clipSet_.y0 && want.x1 == clipSet_.x1 &&
                                want.y1 == clipSet_.y1)))
    return;
  clipOn_ = on;
  clipSet_ = want;
  if (!on) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  const SDL_Rect r{want.x0, want.y0, std::max(0, want.x1 - want.x0), std::max(0, want.y1 - want.y0)};
  SDL_RenderSetClipRect(sdl_, &r);
}

void Renderer::DrawSprite(const DrawItem& d) {
  const Tex* tex = SpriteTexture(d.sprite);
  if (!tex) return;
  const Affine& a = d.transform;
  const Rect2 shown = ShownRect(d, tex->w, tex->h);
  switch (d.fill) {
    case FillMethod::None:
      if (d.sliced && tex->image && tex->image->slice.any())
        DrawSliced(*tex, *tex->image, a, shown.min.x, shown.min.y, shown.max.x, shown.max.y, d.sliceScale, d.color);
      else
        DrawQuad(*tex, a, shown.min.x, shown.min.y, shown.max.x, shown.max.y, d.color);
      break;
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      QuadPatch f;
      if (!FillPatch(shown, d.fill, d.fillAmount, d.fillOrigin, f)) return;
      DrawQuad(*tex, a, f.rect.min.x, f.rect.min.y, f.rect.max.x, f.rect.max.y, d.color, f.uv.min.x, f.uv.min.y,
               f.uv.max.x, f.uv.max.y);
      break;
    }
    case FillMethod::Radial360:
      DrawRadial(*tex, a, shown.min.x, shown.min.y, shown.max.x, shown.max.y, d.color, d.arcStart, d.arcSweep);
      break;
  }
}

void Renderer::DrawText(const DrawItem& d) {
  const Tex* tex = TextTexture(d);
  if (!tex) return;
  const Rect2 r = TextRect(d.rect, tex->w, tex->h);
  DrawQuad(*tex, d.transform, r.min.x, r.min.y, r.max.x, r.max.y, d.color);
}

void Renderer::DrawGradient(const Gradient& g, Vec2 screen) {
  const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
  const float aspect = screen.x / screen.y;
  std::string key = Str(static_cast<int>(g.type), g.inverted, g.radialOrigin.x, ',', g.radialOrigin.y, '|', w, 'x', h);
  for (auto& c : g.colors) key += Str('|', c.r, ',', c.g, ',', c.b, ',', c.a);
  for (float t : g.times) key += Str('@', t);
  if (!gradient_ || key != gradientKey_) {
    if (gradient_) SDL_DestroyTexture(gradient_);
    gradient_ = nullptr;
    gradientKey_ = key;
    // Gradients are smooth: sample every fourth pixel and interpolate the
    // rest. Drawn at full size, the frame's copy is a plain one.
    const int gw = std::max(2, w / 4 + 1), gh = std::max(2, h / 4 + 1);
    std::vector<Color> grid(static_cast<std::size_t>(gw * gh));
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x)
        grid[static_cast<std::size_t>(y * gw + x)] =
            g.ColorAt({std::min(1.0f, (static_cast<float>(x) * 4 + 0.5f) / static_cast<float>(w)),
                        std::max(0.0f, 1 - (static_cast<float>(y) * 4 + 0.5f) / static_cast<float>(h))},
                       aspect);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
      const int gy = std::min(y / 4, gh - 2);
      const float ty = std::min(1.0f, static_cast<float>(y - gy * 4) / 4);
      for (int x = 0; x < w; ++x) {
        const int gx = std::min(x / 4, gw - 2);
        const float tx = std::min(1.0f, static_cast<float>(x - gx * 4) / 4);
        const Color& c00 = grid[static_cast<std::size_t>(gy * gw + gx)];
        const Color& c10 = grid[static_cast<std::size_t>(gy * gw + gx + 1)];
        const Color& c01 = grid[static_cast<std::size_t>((gy + 1) * gw + gx)];
        const Color& c11 = grid[static_cast<std::size_t>((gy + 1) * gw + gx + 1)];
        Color c = Color::Lerp(Color::Lerp(c00, c10, tx), Color::Lerp(c01, c11, tx), ty);
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
        p[0] = Byte(c.r);
        p[1] = Byte(c.g);
        p[2] = Byte(c.b);
        p[3] = Byte(c.a);
      }
    }
    gradient_ = Upload(sdl_, px.data(), w, h, format_);
    // Colours with alpha let the camera's background show through.
    bool opaque = std::all_of(g.colors.begin(), g.colors.end(), [](const Color& c) { return c.a >= 1; });
    if (gradient_ && opaque) SDL_SetTextureBlendMode(gradient_, SDL_BLENDMODE_NONE);
  }
  if (gradient_) {
    ++cost_.draws;
    SDL_RenderCopy(sdl_, gradient_, nullptr, nullptr);
  }
}

}  // namespace eng::sdl
