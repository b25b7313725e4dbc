// The web renderer's textures: sprites and text pieces uploaded when first
// drawn and kept within the byte budget, and each sprite's opaque middle.
// Only the web build has WebGL; the desktop build's source glob sees this file too.
#if defined(__EMSCRIPTEN__)

#include "platform/backends/web/web_renderer.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "platform/render/quad_geometry.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::web {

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
    FindOpaque(t, img->rgba.data());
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

void WebRenderer::FindOpaque(Tex& t, const std::uint8_t* rgba) {
  t.os0 = t.ot0 = t.os1 = t.ot1 = 0;
  const PixelRect m = AlphaMiddle(rgba, t.w, t.h, 255);
  if (m.w <= 0 || m.h <= 0) return;
  int x0 = m.x, y0 = m.y, x1 = m.x + m.w, y1 = m.y + m.h;
  // A texel in from every side the filter would read past (the edges clamp).
  if (x0 > 0) ++x0;
  if (y0 > 0) ++y0;
  if (x1 < t.w) --x1;
  if (y1 < t.h) --y1;
  if (x1 <= x0 || y1 <= y0) return;
  t.os0 = static_cast<float>(x0) / static_cast<float>(t.w);
  t.os1 = static_cast<float>(x1) / static_cast<float>(t.w);
  t.ot0 = static_cast<float>(y0) / static_cast<float>(t.h);
  t.ot1 = static_cast<float>(y1) / static_cast<float>(t.h);
}

}  // namespace eng::web

#endif  // __EMSCRIPTEN__
