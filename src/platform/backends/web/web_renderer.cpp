// Only the web build has WebGL; the desktop build's source glob sees this file too.
#if defined(__EMSCRIPTEN__)

#include "platform/backends/web/web_renderer.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "platform/core/log.hpp"
#include "platform/render/frame_builder.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::web {

namespace {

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
// BLEND mode does.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
  outColor = texture(uTex, vUv) * vColor;
}
)";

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

bool OpaqueGradient(const DrawItem& d) {
  return d.kind == DrawKind::Gradient && d.gradient && !d.clipped &&
         std::all_of(d.gradient->colors.begin(), d.gradient->colors.end(), [](const Color& c) { return c.a >= 1; });
}

}  // namespace

WebRenderer::~WebRenderer() {
  if (!context_) return;
  emscripten_webgl_make_context_current(context_);
  for (auto* m : {&sprites_, &texts_})
    for (auto& [k, t] : *m) Drop(t);
  Drop(white_);
  Drop(gradient_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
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
  attrs.preserveDrawingBuffer = false;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  context_ = emscripten_webgl_create_context(selector_.c_str(), &attrs);
  if (context_ <= 0) {
    context_ = 0;
    return fail(Str("no WebGL 2 context on ", selector_));
  }
  emscripten_webgl_make_context_current(context_);

  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return fail("shaders failed");
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) return fail("shader program does not link");
  glUseProgram(program_);
  scaleLoc_ = glGetUniformLocation(program_, "uScale");
  glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, s)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_.counted = gradient_.counted = false;  // kept for good, outside the budget
  Upload(white_, white, 1, 1);
  return true;
}

void WebRenderer::CanvasSize(int& w, int& h) const {
  w = h = 0;
  emscripten_get_canvas_element_size(selector_.c_str(), &w, &h);
}

// ------------------------------------------------------------ textures

void WebRenderer::Upload(Tex& t, const void* rgba, int w, int h) {
  const bool fresh = !t.id;
  if (fresh) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  if (fresh || t.w != w || t.h != h) {
    if (fresh) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (t.counted) {
      cachedBytes_ -= static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
      cachedBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    }
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  t.w = w;
  t.h = h;
  ++cost_.uploads;
  cost_.uploadBytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

void WebRenderer::Drop(Tex& t) {
  if (!t.id) return;
  glDeleteTextures(1, &t.id);
  t.id = 0;
  if (t.counted) cachedBytes_ -= static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  t.w = t.h = 0;
}

const WebRenderer::Tex* WebRenderer::SpriteTexture(const std::string& name) {
  const SpriteImage* img = SpriteLibrary::Instance().Get(name);
  if (!img || img->empty()) return nullptr;
  auto it = sprites_.find(name);
  if (it == sprites_.end()) it = sprites_.emplace(name, Tex{}).first;
  Tex& t = it->second;
  if (!t.id || t.version != img->version || t.image != img) {
    Upload(t, img->rgba.data(), img->w, img->h);
    t.version = img->version;
    t.image = img;
  }
  t.used = frameCount_;
  return &t;
}

const WebRenderer::Tex* WebRenderer::TextTexture(const DrawItem& d) {
  // TextPiece::Key's form, built in a kept buffer: no allocation per piece.
  key_.clear();
  key_ += d.font;
  key_ += '|';
  key_ += std::to_string(d.px);
  key_ += '|';
  key_ += std::to_string(d.style);
  key_ += '|';
  key_ += d.text;
  auto it = texts_.find(key_);
  if (it == texts_.end()) {
    TextPiece piece;
    piece.text = d.text;
    piece.font = d.font;
    piece.px = d.px;
    piece.style = d.style;
    Tex t;
    const TextBitmap* b = FontCache::Instance().Bitmap(piece);
    if (b && b->w > 0 && b->h > 0 && b->rgba.size() >= static_cast<std::size_t>(b->w) * static_cast<std::size_t>(b->h) * 4)
      Upload(t, b->rgba.data(), b->w, b->h);
    it = texts_.emplace(key_, t).first;
  }
  it->second.used = frameCount_;
  return it->second.id ? &it->second : nullptr;
}

std::size_t WebRenderer::cacheBytes() const {
  if (cacheCap_) return cacheCap_;
  int w = 0, h = 0;
  CanvasSize(w, h);
  return std::max(kDefaultCacheBytes, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 * kCacheScreens);
}

void WebRenderer::EvictTextures() {
  const std::size_t cap = cacheBytes();
  if (cachedBytes_ <= cap) return;
  // Least recently drawn first; what this frame drew may go too when the
  // budget is smaller than one frame: it is uploaded again when drawn.
  victims_.clear();
  for (auto* cache : {&sprites_, &texts_})
    for (auto& [key, t] : *cache) victims_.push_back({t.used, cache, &key});
  std::stable_sort(victims_.begin(), victims_.end(), [](const Victim& x, const Victim& y) { return x.used < y.used; });
  for (const Victim& v : victims_) {
    if (cachedBytes_ <= cap) break;
    auto it = v.cache->find(*v.key);
    Drop(it->second);
    v.cache->erase(it);
    ++evictions_;
  }
  victims_.clear();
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

WebRenderer::Vertex* WebRenderer::Reserve(unsigned tex, int n) {
  if (batches_.empty() || batches_.back().tex != tex || !(batches_.back().scissor == scissor_))
    batches_.push_back({tex, scissor_, static_cast<int>(verts_.size()), 0});
  batches_.back().count += n;
  verts_.resize(verts_.size() + static_cast<std::size_t>(n));
  return verts_.data() + verts_.size() - n;
}

void WebRenderer::Corner(Vertex& v, Vec2 p, float s, float t, const std::uint8_t* rgba) const {
  v.x = p.x * map_.scale.x;
  v.y = p.y * map_.scale.y;
  v.s = s;
  v.t = t;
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
  const Vec2 p00 = a.Apply({x0, y0}), p10 = a.Apply({x1, y0}), p11 = a.Apply({x1, y1}), p01 = a.Apply({x0, y1});
  Vertex* v = Reserve(t.id, 6);
  Corner(v[0], p00, s0, tBottom, col);
  Corner(v[1], p10, s1, tBottom, col);
  Corner(v[2], p11, s1, tTop, col);
  v[3] = v[0];
  v[4] = v[2];
  Corner(v[5], p01, s0, tTop, col);
}

void WebRenderer::AddSprite(const DrawItem& d) {
  if (d.color.a <= 0) return;
  // Plain rects are the one-pixel white texture; the white sprite would only
  // cost a texture switch.
  const bool plain = d.kind == DrawKind::Rect;
  const Tex* tex = plain ? &white_ : SpriteTexture(d.sprite);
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
      auto corner = [&](Vertex& out, Vec2 uv) { Corner(out, a.Apply({x0 + uv.x * w, y0 + uv.y * h}), uv.x, 1 - uv.y, col); };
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

void WebRenderer::AddGradient(const Gradient& g, Vec2 screen) {
  const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
  if (w < 1 || h < 1) return;
  // The SDL renderer samples every fourth pixel and interpolates the rest;
  // here the samples are the texture and the filtering interpolates.
  const int gw = std::max(2, w / 4 + 1), gh = std::max(2, h / 4 + 1);
  if (!gradient_.id || !(g == gradientKey_) || w != gradientW_ || h != gradientH_) {
    const float aspect = screen.x / screen.y;
    gradientPixels_.resize(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh) * 4);
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x) {
        const Color c = g.ColorAt({std::min(1.0f, (static_cast<float>(x) * 4 + 0.5f) / static_cast<float>(w)),
                                   std::max(0.0f, 1 - (static_cast<float>(y) * 4 + 0.5f) / static_cast<float>(h))},
                                  aspect);
        std::uint8_t* p = &gradientPixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(gw) + static_cast<std::size_t>(x)) * 4];
        p[0] = Byte(c.r);
        p[1] = Byte(c.g);
        p[2] = Byte(c.b);
        p[3] = Byte(c.a);
      }
    Upload(gradient_, gradientPixels_.data(), gw, gh);
    gradientKey_ = g;
    gradientW_ = w;
    gradientH_ = h;
  }
  // Sample i is the colour at the centre of screen pixel 4i (rows from the
  // top): texel centre i + 0.5 there.
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float s0 = 0.375f / static_cast<float>(gw), s1 = ((fw - 0.5f) / 4 + 0.5f) / static_cast<float>(gw);
  const float t0 = 0.375f / static_cast<float>(gh), t1 = ((fh - 0.5f) / 4 + 0.5f) / static_cast<float>(gh);
  const std::uint8_t col[4] = {255, 255, 255, 255};
  Vertex* v = Reserve(gradient_.id, 6);
  Corner(v[0], {0, 0}, s0, t1, col);
  Corner(v[1], {screen.x, 0}, s1, t1, col);
  Corner(v[2], {screen.x, screen.y}, s1, t0, col);
  v[3] = v[0];
  v[4] = v[2];
  Corner(v[5], {0, screen.y}, s0, t0, col);
}

// ------------------------------------------------------------ frame

bool WebRenderer::DrawFrame(Engine& e) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  cost_ = {};
  const Clock::time_point start = Clock::now();
  BuildFrame(e, frame_);
  const Clock::time_point built = Clock::now();
  cost_.buildMs = ms(built - start);
  int w = 0, h = 0;
  CanvasSize(w, h);
  const bool same = drawnValid_ && w == drawnW_ && h == drawnH_ &&
                    SpriteLibrary::Instance().generation() == drawnGeneration_ && frame_ == drawn_;
  if (!same) Execute(frame_);
  FontCache::Instance().EndFrame();
  cost_.drawMs = ms(Clock::now() - built);
  if (same) return false;
  // Read after drawing: sprites are painted when first drawn.
  drawnGeneration_ = SpriteLibrary::Instance().generation();
  drawnW_ = w;
  drawnH_ = h;
  drawn_ = frame_;
  drawnValid_ = true;
  return true;
}

void WebRenderer::Execute(const FrameRecord& f) {
  if (!context_) return;
  ++frameCount_;
  emscripten_webgl_make_context_current(context_);
  CanvasSize(outW_, outH_);
  if (outW_ < 1 || outH_ < 1 || f.screenSize.x < 1 || f.screenSize.y < 1) return;
  map_ = OutputMap::Of(f.screenSize, outW_, outH_);
  cost_.drawCalls = 0;
  verts_.clear();
  batches_.clear();
  for (const DrawItem& d : f.items) {
    SetClip(d);
    switch (d.kind) {
      case DrawKind::Gradient:
        if (d.gradient) AddGradient(*d.gradient, f.screenSize);
        break;
      case DrawKind::Sprite:
      case DrawKind::Rect:
      case DrawKind::Particle: AddSprite(d); break;
      case DrawKind::Text: AddText(d); break;
    }
  }

  glViewport(0, 0, outW_, outH_);
  glDisable(GL_SCISSOR_TEST);
  // An opaque gradient first covers every pixel the clear would.
  if (f.items.empty() || !OpaqueGradient(f.items.front())) {
    glClearColor(f.background.r, f.background.g, f.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  Flush(outW_, outH_);
  EvictTextures();
}

void WebRenderer::Flush(int outW, int outH) {
  if (verts_.empty()) return;
  glUseProgram(program_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = verts_.size() * sizeof(Vertex);
  if (bytes > vboBytes_) {
    vboBytes_ = std::max(bytes, vboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
  glUniform2f(scaleLoc_, 2.0f / static_cast<float>(outW), 2.0f / static_cast<float>(outH));
  Scissor on;
  unsigned bound = 0;
  for (const Batch& b : batches_) {
    if (!(b.scissor == on)) {
      if (b.scissor.on && !on.on) glEnable(GL_SCISSOR_TEST);
      if (!b.scissor.on && on.on) glDisable(GL_SCISSOR_TEST);
      if (b.scissor.on) glScissor(b.scissor.x, b.scissor.y, b.scissor.w, b.scissor.h);
      on = b.scissor;
    }
    if (b.tex != bound) {
      glBindTexture(GL_TEXTURE_2D, b.tex);
      bound = b.tex;
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++cost_.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace eng::web

#endif  // __EMSCRIPTEN__
