// Only the web build has WebGL; the desktop build's source glob sees this file too.
#if defined(__EMSCRIPTEN__)

#include "platform/backends/web/web_renderer.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/log.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::web {

namespace {

// The rasteriser's vertex grid, in output pixels.
constexpr float kSubPixel = 1.0f / 16;

bool Unturned(const Affine& a) { return a.m01 == 0 && a.m10 == 0 && a.m00 > 0 && a.m11 > 0; }

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
}
)";

// Straight alpha throughout: the texture times the tint, blended as SDL's
// BLEND mode does. A vertex with no texture (s < 0) is its colour alone, so
// plain fills share a draw call with the textured quads round them.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
  outColor = vUv.x < 0.0 ? vColor : texture(uTex, vUv) * vColor;
}
)";

// Where a vertex of no texture puts its coordinates.
constexpr float kNoTexture = -1;

GLuint Compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(Str("WebGL: shader does not compile: ", log));
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vsSrc, const char* fsSrc) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vsSrc), fs = Compile(GL_FRAGMENT_SHADER, fsSrc);
  GLuint p = 0;
  if (vs && fs) {
    p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
      glDeleteProgram(p);
      p = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return p;
}

template <class V>
void VertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, s)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, rgba)));
}


}  // namespace

bool WebRenderer::OpaqueGradient(const DrawItem& d) {
  return d.kind == DrawKind::Gradient && d.gradient && !d.clipped &&
         std::all_of(d.gradient->colors.begin(), d.gradient->colors.end(), [](const Color& c) { return c.a >= 1; });
}

WebRenderer::~WebRenderer() {
  if (!context_) return;
  emscripten_webgl_make_context_current(context_);
  for (auto* m : {&sprites_, &texts_})
    for (auto& [k, t] : *m) Drop(t);
  for (unsigned b : {vbo_, gradientVbo_})
    if (b) glDeleteBuffers(1, &b);
  for (unsigned a : {vao_, gradientVao_})
    if (a) glDeleteVertexArrays(1, &a);
  if (atlas_.id) glDeleteTextures(1, &atlas_.id);
  if (program_) glDeleteProgram(program_);
  emscripten_webgl_destroy_context(context_);
}

bool WebRenderer::Init(const char* canvasSelector) {
  static bool warned = false;
  auto fail = [&](const std::string& why) {
    if (!warned) Log::Error(Str("WebGL: ", why, "; nothing will be drawn"));
    warned = true;
    if (context_) emscripten_webgl_destroy_context(context_);
    context_ = 0;
    return false;
  };
  selector_ = canvasSelector ? canvasSelector : "#canvas";
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = false;  // the page behind never shows through
  attrs.depth = false;
  attrs.stencil = false;
  attrs.antialias = false;
  attrs.premultipliedAlpha = false;
  attrs.preserveDrawingBuffer = true;  // a frame redraws only what changed
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  context_ = emscripten_webgl_create_context(selector_.c_str(), &attrs);
  if (context_ <= 0) {
    context_ = 0;
    return fail(Str("no WebGL 2 context on ", selector_));
  }
  emscripten_webgl_make_context_current(context_);

  program_ = Link(kVertexShader, kFragmentShader);
  if (!program_) return fail("the shaders do not build");
  glUseProgram(program_);
  scaleLoc_ = glGetUniformLocation(program_, "uScale");
  glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  VertexLayout<Vertex>();
  glGenVertexArrays(1, &gradientVao_);
  glBindVertexArray(gradientVao_);
  glGenBuffers(1, &gradientVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, gradientVbo_);
  VertexLayout<Vertex>();

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE0);
  return true;
}

void WebRenderer::CanvasSize(int& w, int& h) const {
  w = h = 0;
  emscripten_get_canvas_element_size(selector_.c_str(), &w, &h);
}

// ------------------------------------------------------------ geometry

void WebRenderer::SetClip(const DrawItem& d) {
  scissor_ = {};
  if (!d.clipped) return;
  // As SDL scales a clip: the corner floored, the size rounded up; then
  // flipped, GL counting rows from the bottom.
  const PixelRect p = ClipPixels(d.clip, map_.height);
  const int x = static_cast<int>(std::floor(static_cast<float>(p.x) * map_.scale.x));
  const int top = static_cast<int>(std::floor(static_cast<float>(p.y) * map_.scale.y));
  const int w = std::max(0, static_cast<int>(std::ceil(static_cast<float>(p.w) * map_.scale.x)));
  const int h = std::max(0, static_cast<int>(std::ceil(static_cast<float>(p.h) * map_.scale.y)));
  scissor_ = {true, x, outH_ - (top + h), w, h};
}

WebRenderer::Vertex* WebRenderer::Reserve(unsigned tex, int n, bool gradient) {
  // Every draw call costs a browser far more than its triangles: a plain
  // fill (tex 0) joins whatever batch is open, and a batch of plain fills
  // takes the first texture that comes.
  Batch* open = batches_.empty() ? nullptr : &batches_.back();
  if (gradient || !open || open->gradient || (tex && open->tex && open->tex != tex) || !(open->scissor == scissor_)) {
    batches_.push_back({tex, gradient, scissor_, static_cast<int>(verts_.size()), 0});
    open = &batches_.back();
  }
  if (!open->tex) open->tex = tex;
  open->count += n;
  verts_.resize(verts_.size() + static_cast<std::size_t>(n));
  return verts_.data() + verts_.size() - n;
}

void WebRenderer::Corner(Vertex& v, Vec2 p, float s, float t, const std::uint8_t* rgba, const Tex* tex) const {
  v.x = p.x * map_.scale.x;
  v.y = p.y * map_.scale.y;
  if (tex && tex->id && tex->inAtlas) {
    // The texture's own coordinates, onto its place on the atlas page.
    const float page = static_cast<float>(atlas_.size);
    v.s = (static_cast<float>(tex->ax) + s * static_cast<float>(tex->w)) / page;
    v.t = (static_cast<float>(tex->ay) + t * static_cast<float>(tex->h)) / page;
  } else if (tex && tex->id) {
    v.s = s;
    v.t = t;
  } else {
    v.s = v.t = kNoTexture;
  }
  std::copy(rgba, rgba + 4, v.rgba);
}

void WebRenderer::Quad(const Tex& t, const Affine& a, const Rect2& r, const Rect2& uv, Color c) {
  const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  if (c.a <= 0 || x1 <= x0 || y1 <= y0) return;
  const float len0 = std::hypot(a.m00, a.m10), len1 = std::hypot(a.m01, a.m11);
  if (len0 * (x1 - x0) < 0.01f || len1 * (y1 - y0) < 0.01f) return;  // edge on
  const std::uint8_t col[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  float s0 = uv.min.x, s1 = uv.max.x, tTop = 1 - uv.max.y, tBottom = 1 - uv.min.y;
  const float dot = a.m00 * a.m01 + a.m10 * a.m11;
  if (std::abs(dot) <= 1e-4f * len0 * len1) {
    // A rectangle on screen: SDL copies whole texels of it; so do we.
    const float tw = static_cast<float>(t.w), th = static_cast<float>(t.h);
    const long sx = std::lround(uv.min.x * tw), sy = std::lround((1 - uv.max.y) * th);
    const long sw = std::lround((uv.max.x - uv.min.x) * tw), sh = std::lround((uv.max.y - uv.min.y) * th);
    if (sw <= 0 || sh <= 0) return;
    s0 = static_cast<float>(sx) / tw;
    s1 = static_cast<float>(sx + sw) / tw;
    tTop = static_cast<float>(sy) / th;
    tBottom = static_cast<float>(sy + sh) / th;
  }
  const Rect2 l{{x0, y0}, {x1, y1}};
  if (Unturned(a)) {
    const Vec2 pixel{1 / map_.scale.x, 1 / map_.scale.y};
    const QuadSpan span{{a.Apply(l.min), a.Apply(l.max)}, {{s0, tBottom}, {s1, tTop}}, pixel * kSubPixel};
    Parts(t, span, pixel);
    for (const Part& p : parts_) {
      // A clear middle shows nothing; white texels times the tint are the
      // tint, so a white one is filled without reading a texel, the
      // costliest part of a pixel for a rasteriser in software.
      if (p.middle && t.clear) continue;
      Uncover(p.rect);  // only what no later opaque part covers
      for (const Rect2& r : uncovered_) {
        ScreenQuad(p.middle && t.white ? nullptr : &t, r, span.PartUv(r), col);
      }
    }
    return;
  }
  const Vec2 p00 = a.Apply(l.min), p10 = a.Apply({l.max.x, l.min.y}), p11 = a.Apply(l.max), p01 = a.Apply({l.min.x, l.max.y});
  Vertex* v = Reserve(t.id, 6);
  Corner(v[0], p00, s0, tBottom, col, &t);
  Corner(v[1], p10, s1, tBottom, col, &t);
  Corner(v[2], p11, s1, tTop, col, &t);
  v[3] = v[0];
  v[4] = v[2];
  Corner(v[5], p01, s0, tTop, col, &t);
}

void WebRenderer::ScreenQuad(const Tex* tex, const Rect2& r, const Rect2& st, const std::uint8_t* rgba) {
  Vertex* v = Reserve(tex ? tex->id : 0, 6);
  Corner(v[0], r.min, st.min.x, st.min.y, rgba, tex);
  Corner(v[1], {r.max.x, r.min.y}, st.max.x, st.min.y, rgba, tex);
  Corner(v[2], r.max, st.max.x, st.max.y, rgba, tex);
  v[3] = v[0];
  v[4] = v[2];
  Corner(v[5], {r.min.x, r.max.y}, st.min.x, st.max.y, rgba, tex);
}

void WebRenderer::Parts(const Tex& t, const QuadSpan& span, Vec2 pixel) {
  parts_.clear();
  const Rect2& whole = span.screen;
  // Not the clear margin round what shows: a text piece's is much of it.
  const Rect2 seen =
      t.seen == Rect2{{0, 0}, {1, 1}} ? whole : Rect2::Intersect(SnapOutward(span.WindowRect(t.seen), pixel), whole);
  if (Empty(seen)) return;
  parts_.push_back({seen, false});
  // Only a middle drawn otherwise than the rim is worth the split: a clear
  // one is left out, a white one filled in its tint alone (white texels
  // times the tint are the tint, under any alpha).
  if (!t.clear && !t.white) return;
  for (int w = 0; w < t.middles; ++w) {
    const Rect2 m = Rect2::Intersect(SnapInward(span.WindowRect(t.middle[w]), pixel), whole);
    if (Empty(m)) continue;
    for (std::size_t i = 0, n = parts_.size(); i < n; ++i) {
      if (parts_[i].middle || Empty(Rect2::Intersect(parts_[i].rect, m))) continue;
      const Rect2 rim = parts_[i].rect;
      parts_[i] = {Rect2::Intersect(rim, m), true};
      Rect2 rest[4];
      for (int k = 0, count = Subtract(rim, m, rest); k < count; ++k) parts_.push_back({rest[k], false});
    }
  }
}

void WebRenderer::Uncover(const Rect2& v) {
  uncovered_.assign(1, v);
  for (auto o = std::upper_bound(occluders_.begin(), occluders_.end(), item_,
                                 [](std::size_t i, const Occluder& x) { return i < x.item; });
       o != occluders_.end() && !uncovered_.empty(); ++o) {
    const Rect2& c = o->rect;
    if (c.max.x <= v.min.x || c.min.x >= v.max.x || c.max.y <= v.min.y || c.min.y >= v.max.y) continue;
    cutting_.clear();
    for (const Rect2& p : uncovered_) {
      Rect2 rest[4];
      cutting_.insert(cutting_.end(), rest, rest + Subtract(p, c, rest));
    }
    // A part cut to many slivers costs more than the pixels it saves.
    if (cutting_.size() > kMaxCutParts) break;
    uncovered_.swap(cutting_);
  }
}

void WebRenderer::FindOccluders(const FrameRecord& f) {
  occluders_.clear();
  static const Tex kPlain = [] {
    Tex t{0, 1, 1};
    t.middle[0] = {{0, 0}, {1, 1}};
    t.middles = 1;
    return t;
  }();
  for (std::size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& d = f.items[i];
    if ((d.kind != DrawKind::Sprite && d.kind != DrawKind::Rect) || d.fill != FillMethod::None ||
        Byte(d.color.a) < 255 || !Unturned(d.transform))
      continue;
    const Tex* t = d.kind == DrawKind::Rect ? &kPlain : SpriteTexture(d.sprite);
    if (!t || t->clear || !t->middles) continue;
    const Rect2 shown = ShownRect(d, t->w, t->h);
    Affine a = d.transform;
    Rect2 local = shown;
    Rect2 uv{{0, 0}, {1, 1}};
    if (d.sliced && t->image && t->image->slice.any()) {
      // The middle patch, when the texture is opaque all over it.
      SlicePatches nine;
      if (!SliceNine(shown, t->image->slice, t->w, t->h, d.sliceScale, a, nine)) continue;
      local = nine.patch[4].rect;
      uv = nine.patch[4].uv;
    }
    const float w = local.max.x - local.min.x, h = local.max.y - local.min.y;
    const float us = uv.max.x - uv.min.x, vs = uv.max.y - uv.min.y;
    if (w <= 0 || h <= 0 || us <= 0 || vs <= 0) continue;
    for (int k = 0; k < t->middles; ++k) {
      // The texture's opaque window within uv (t counts from the top).
      const Rect2& m = t->middle[k];
      const float u0 = std::max(uv.min.x, m.min.x), u1 = std::min(uv.max.x, m.max.x);
      const float v0 = std::max(uv.min.y, 1 - m.max.y), v1 = std::min(uv.max.y, 1 - m.min.y);
      if (u1 <= u0 || v1 <= v0) continue;
      const Rect2 o{{local.min.x + (u0 - uv.min.x) / us * w, local.min.y + (v0 - uv.min.y) / vs * h},
                    {local.min.x + (u1 - uv.min.x) / us * w, local.min.y + (v1 - uv.min.y) / vs * h}};
      // Whole output pixels only: one a filtered or rounded edge reaches
      // stays drawn beneath.
      Rect2 r = SnapInward({a.Apply(o.min), a.Apply(o.max)}, {1 / map_.scale.x, 1 / map_.scale.y});
      if (d.clipped) r = Rect2::Intersect(r, d.clip);
      if (!Empty(r)) occluders_.push_back({i, r});
    }
  }
}

void WebRenderer::AddSprite(const DrawItem& d) {
  if (d.color.a <= 0) return;
  // Plain rects are their colour alone (texture 0): no texel to read.
  static const Tex kPlain{0, 1, 1};
  const Tex* tex = d.kind == DrawKind::Rect ? &kPlain : SpriteTexture(d.sprite);
  if (!tex) return;
  const Affine& a = d.transform;
  const Rect2 shown = ShownRect(d, tex->w, tex->h);
  switch (d.fill) {
    case FillMethod::None:
      if (d.sliced && tex->image && tex->image->slice.any()) {
        Affine at = a;
        SlicePatches nine;
        if (!SliceNine(shown, tex->image->slice, tex->w, tex->h, d.sliceScale, at, nine)) return;
        for (const QuadPatch& p : nine.patch) Quad(*tex, at, p.rect, p.uv, d.color);
      } else {
        Quad(*tex, a, shown, {{0, 0}, {1, 1}}, d.color);
      }
      break;
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      QuadPatch f;
      if (FillPatch(shown, d.fill, d.fillAmount, d.fillOrigin, f)) Quad(*tex, a, f.rect, f.uv, d.color);
      break;
    }
    case FillMethod::Radial360: {
      const RadialFan fan = RadialFill(d.arcStart, d.arcSweep);
      if (fan.whole) {
        Quad(*tex, a, shown, {{0, 0}, {1, 1}}, d.color);
        break;
      }
      if (fan.count < 3) break;
      const std::uint8_t col[4] = {Byte(d.color.r), Byte(d.color.g), Byte(d.color.b), Byte(d.color.a)};
      const float x0 = shown.min.x, y0 = shown.min.y, w = shown.max.x - x0, h = shown.max.y - y0;
      Vertex* v = Reserve(tex->id, (fan.count - 2) * 3);
      auto corner = [&](Vertex& out, Vec2 uv) { Corner(out, a.Apply({x0 + uv.x * w, y0 + uv.y * h}), uv.x, 1 - uv.y, col, tex); };
      for (int i = 1; i + 1 < fan.count; ++i) {
        corner(*v++, fan.point[0]);
        corner(*v++, fan.point[i]);
        corner(*v++, fan.point[i + 1]);
      }
      break;
    }
  }
}

void WebRenderer::AddText(const DrawItem& d) {
  if (d.color.a <= 0) return;
  const Tex* tex = TextTexture(d);
  if (!tex) return;
  Quad(*tex, d.transform, TextRect(d.rect, tex->w, tex->h), {{0, 0}, {1, 1}}, d.color);
}

void WebRenderer::AddGradient(const DrawItem& d, Vec2 screen) {
  const Gradient& g = *d.gradient;
  if (!gradientVerts_ || !(g == gradientKey_) || screen.x != gradientScreen_.x || screen.y != gradientScreen_.y ||
      outW_ != gradientW_ || outH_ != gradientH_) {
    // Colours at the corners of a grid, linear across each cell. A linear
    // gradient is linear between its keys: strips between them are exact.
    // A radial one is smooth enough for cells of kCell screen pixels (the
    // SDL renderer samples every fourth pixel and interpolates); every
    // triangle costs a software rasteriser, so no finer.
    constexpr float kCell = 32;
    gridX_.assign({0, screen.x});
    gridY_.assign({0, screen.y});
    if (g.type == GradientType::Horizontal || g.type == GradientType::Vertical) {
      std::vector<float>& axis = g.type == GradientType::Horizontal ? gridX_ : gridY_;
      const float len = g.type == GradientType::Horizontal ? screen.x : screen.y;
      const int n = std::min(static_cast<int>(g.colors.size()), Gradient::kMaxColors);
      for (int k = 0; k < n; ++k) {
        float t = static_cast<int>(g.times.size()) >= n ? g.times[static_cast<std::size_t>(k)]
                  : n > 1                               ? static_cast<float>(k) / static_cast<float>(n - 1)
                                                        : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        axis.push_back(t * len);  // either way round, inverted or not
        axis.push_back((1 - t) * len);
      }
    } else {
      for (float x = kCell; x < screen.x; x += kCell) gridX_.push_back(x);
      for (float y = kCell; y < screen.y; y += kCell) gridY_.push_back(y);
    }
    for (std::vector<float>* axis : {&gridX_, &gridY_}) {
      std::sort(axis->begin(), axis->end());
      axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    const float aspect = screen.x / screen.y;
    gradientMesh_.clear();
    auto at = [&](float x, float y) {
      const Color c = g.ColorAt({x / screen.x, y / screen.y}, aspect);
      return Vertex{x * map_.scale.x, y * map_.scale.y, kNoTexture, kNoTexture, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
    };
    for (std::size_t j = 0; j + 1 < gridY_.size(); ++j)
      for (std::size_t i = 0; i + 1 < gridX_.size(); ++i) {
        const float x0 = gridX_[i], x1 = gridX_[i + 1], y0 = gridY_[j], y1 = gridY_[j + 1];
        const Vertex v00 = at(x0, y0), v10 = at(x1, y0), v11 = at(x1, y1), v01 = at(x0, y1);
        gradientMesh_.insert(gradientMesh_.end(), {v00, v10, v11, v00, v11, v01});
      }
    glBindBuffer(GL_ARRAY_BUFFER, gradientVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gradientMesh_.size() * sizeof(Vertex)), gradientMesh_.data(),
                 GL_STATIC_DRAW);
    gradientVerts_ = static_cast<int>(gradientMesh_.size());
    gradientKey_ = g;
    gradientScreen_ = screen;
    gradientW_ = outW_;
    gradientH_ = outH_;
  }
  // Colours with alpha let the camera's background show through.
  gradientOpaque_ = OpaqueGradient(d);
  Reserve(0, 0, true);
}

}  // namespace eng::web

#endif  // __EMSCRIPTEN__
