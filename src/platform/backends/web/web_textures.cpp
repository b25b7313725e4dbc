// The web renderer's textures: sprites and text pieces uploaded when first
// drawn, the small ones onto the atlas page and the rest kept within the byte
// budget, and each one's opaque middle.
// Only the web build has WebGL; the desktop build's source glob sees this file too.
#if defined(__EMSCRIPTEN__)

#include "platform/backends/web/web_renderer.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "platform/core/log.hpp"
#include "platform/render/middle_split.hpp"
#include "platform/render/quad_geometry.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::web {

namespace {

// Filtered and clamped, as SDL's textures are; left bound.
unsigned NewTexture() {
  unsigned id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

}  // namespace

void WebRenderer::Upload(Tex& t, const void* rgba, int w, int h) {
  ++cost_.uploads;
  cost_.uploadBytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (t.inAtlas && (t.w != w || t.h != h)) Drop(t);  // its place fits no other size
  if (t.inAtlas || (!t.id && PlaceInAtlas(t, w, h))) {
    WriteAtlas(t, static_cast<const std::uint8_t*>(rgba));
    return;
  }
  const bool fresh = !t.id;
  if (fresh) t.id = NewTexture();
  glBindTexture(GL_TEXTURE_2D, t.id);
  if (fresh || t.w != w || t.h != h) {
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
}

void WebRenderer::Drop(Tex& t) {
  if (!t.id) return;
  if (t.inAtlas) {
    // Its place stays taken until the page is emptied.
    t.id = 0;
    t.inAtlas = false;
    t.counted = true;
    t.w = t.h = 0;
    return;
  }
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
    FindMiddle(t, img->rgba.data());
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
    {
      Upload(t, b->rgba.data(), b->w, b->h);
      FindMiddle(t, b->rgba.data());
    }
    it = texts_.emplace(key_, t).first;
  }
  it->second.used = frameCount_;
  return it->second.id ? &it->second : nullptr;
}

bool WebRenderer::PlaceInAtlas(Tex& t, int w, int h) {
  if (!atlas_.id) {
    if (atlas_.size < 0) return false;  // none to be had
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    atlas_.size = std::min(kAtlasSize, static_cast<int>(most));
    if (atlas_.size < 64) {
      atlas_.size = -1;
      return false;
    }
    atlas_.id = NewTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_.size, atlas_.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    atlas_.packer = ShelfPacker(atlas_.size, 1);
  }
  if (!FitsAtlas(w, h)) return false;
  int x = 0, y = 0;
  if (!atlas_.packer.Place(w, h, x, y)) {
    atlas_.full = true;
    return false;
  }
  t.id = atlas_.id;
  t.inAtlas = true;
  t.counted = false;
  t.w = w;
  t.h = h;
  t.ax = x;
  t.ay = y;
  return true;
}

void WebRenderer::WriteAtlas(const Tex& t, const std::uint8_t* rgba) {
  // The gutter repeats the edge texels: a filter reading past an edge sees
  // what a texture of its own clamped to.
  const std::size_t w = static_cast<std::size_t>(t.w), h = static_cast<std::size_t>(t.h), pw = w + 2;
  padded_.resize(pw * (h + 2) * 4);
  for (std::size_t y = 0; y < h + 2; ++y) {
    const std::uint8_t* src = rgba + (std::min(std::max<std::size_t>(y, 1), h) - 1) * w * 4;
    std::uint8_t* dst = padded_.data() + y * pw * 4;
    std::copy(src, src + 4, dst);
    std::copy(src, src + w * 4, dst + 4);
    std::copy(src + (w - 1) * 4, src + w * 4, dst + (w + 1) * 4);
  }
  glBindTexture(GL_TEXTURE_2D, atlas_.id);
  glTexSubImage2D(GL_TEXTURE_2D, 0, t.ax - 1, t.ay - 1, t.w + 2, t.h + 2, GL_RGBA, GL_UNSIGNED_BYTE, padded_.data());
}

void WebRenderer::EmptyAtlasIfStale() {
  if (!atlas_.full) return;
  long long live = 0;
  for (auto* cache : {&sprites_, &texts_})
    for (const auto& [key, t] : *cache)
      if (t.inAtlas && t.used == frameCount_) live += static_cast<long long>(t.w + 2) * (t.h + 2);
  // A frame that needs most of the page keeps it; the rest overflows.
  const long long page = static_cast<long long>(atlas_.size) * atlas_.size;
  if (live * 2 >= page) return;
  Log::Info(Str("WebGL: the atlas page is full and emptied (the last frame drew ", live * 100 / page, "% of it)"));
  // Whatever would fit goes, those that overflowed too: drawn again, they
  // come back onto the page together.
  for (auto* cache : {&sprites_, &texts_})
    for (auto it = cache->begin(); it != cache->end();) {
      if (FitsAtlas(it->second.w, it->second.h)) {
        Drop(it->second);
        it = cache->erase(it);
      } else {
        ++it;
      }
    }
  atlas_.packer.Clear();
  atlas_.full = false;
}

std::size_t WebRenderer::cachedBytes() const {
  const std::size_t side = atlas_.id ? static_cast<std::size_t>(atlas_.size) : 0;
  return cachedBytes_ + side * side * 4;
}

std::size_t WebRenderer::cacheBytes() const {
  if (cacheCap_) return cacheCap_;
  int w = 0, h = 0;
  CanvasSize(w, h);
  return std::max(kDefaultCacheBytes, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 * kCacheScreens);
}

void WebRenderer::EvictTextures() {
  EmptyAtlasIfStale();
  const std::size_t cap = cacheBytes();
  if (cachedBytes_ <= cap) return;
  // Least recently drawn first; what this frame drew may go too when the
  // budget is smaller than one frame: it is uploaded again when drawn.
  victims_.clear();
  for (auto* cache : {&sprites_, &texts_})
    for (auto& [key, t] : *cache)
      if (!t.inAtlas) victims_.push_back({t.used, cache, &key});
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

void WebRenderer::FindMiddle(Tex& t, const std::uint8_t* rgba) {
  const std::size_t w = static_cast<std::size_t>(t.w), h = static_cast<std::size_t>(t.h);
  const float fw = static_cast<float>(t.w), fh = static_cast<float>(t.h);
  // What shows, and a texel round it: the filter reads that far.
  std::size_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (rgba[(y * w + x) * 4 + 3]) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
      }
  if (x1 <= x0) x0 = x1 = y0 = y1 = 0;  // clear all over
  t.seen = {{static_cast<float>(x0 ? x0 - 1 : 0) / fw, static_cast<float>(y0 ? y0 - 1 : 0) / fh},
            {static_cast<float>(std::min(w, x1 + 1)) / fw, static_cast<float>(std::min(h, y1 + 1)) / fh}};

  t.middles = 0;
  t.white = false;
  PixelRect bars[2] = {AlphaMiddle(rgba, t.w, t.h, 255), AlphaMiddleTall(rgba, t.w, t.h, 255)};
  t.clear = bars[0].w <= 0;
  if (t.clear) bars[0] = AlphaMiddle(rgba, t.w, t.h, 0), bars[1] = AlphaMiddleTall(rgba, t.w, t.h, 0);
  t.white = !t.clear;
  for (const PixelRect& m : bars) {
    if (m.w <= 0 || m.h <= 0) continue;
    for (int y = m.y; y < m.y + m.h && t.white; ++y) {
      const std::uint8_t* row = rgba + (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(m.x)) * 4;
      t.white = std::all_of(row, row + static_cast<std::size_t>(m.w) * 4, [](std::uint8_t b) { return b == 255; });
    }
    int mx0 = m.x, my0 = m.y, mx1 = m.x + m.w, my1 = m.y + m.h;
    // A texel in from every side the filter would read past (the edges clamp).
    if (mx0 > 0) ++mx0;
    if (my0 > 0) ++my0;
    if (mx1 < t.w) --mx1;
    if (my1 < t.h) --my1;
    if (mx1 <= mx0 || my1 <= my0) continue;
    t.middle[t.middles++] = {{static_cast<float>(mx0) / fw, static_cast<float>(my0) / fh},
                             {static_cast<float>(mx1) / fw, static_cast<float>(my1) / fh}};
  }
  t.white = t.white && t.middles > 0;
}

}  // namespace eng::web

#endif  // __EMSCRIPTEN__
