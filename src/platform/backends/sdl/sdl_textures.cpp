// The SDL renderer's textures: sprites, text pieces, tinted and prescaled
// copies, made when first drawn and kept within the byte budget.
#include "platform/backends/sdl/sdl_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/backends/sdl/sdl_pixels.hpp"
#include "platform/core/log.hpp"
#include "platform/render/sprites.hpp"
#include "platform/render/text.hpp"

namespace eng::sdl {

using namespace pixels;

// Builds textures on demand, stamps each cache entry with the frame that last drew it, and uses
// those stamps to decide what to let go. Make adds width times height times 4 to cachedBytes_ and
// Drop takes the same amount off, so a 64 by 64 texture counts 16384 bytes both ways. The lookups
// hand out pointers and references into the caches, and EvictTextures erases entries, so none of
// these may still be in use when it runs.
Renderer::Tex Renderer::Make(const void* rgba, int w, int h) {
  Tex t;
  t.tex = Upload(sdl_, rgba, w, h, format_);
  if (!t.tex) return t;
  ++cost_.uploads;
  cost_.uploadBytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  t.w = w;
  t.h = h;
  t.made = ++texturesMade_;
  cachedBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  return t;
}

// An empty entry is left alone, so a caller can drop before any remake. The sum relies on w and h
// still being those Make counted.
void Renderer::Drop(Tex& t) {
  if (!t.tex) return;
  SDL_DestroyTexture(t.tex);
  t.tex = nullptr;
  const std::size_t bytes = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  cachedBytes_ -= bytes;
}

// c goes in and comes out: with a tinted copy it turns white, so the tint is not applied twice;
// when t itself comes back, c is unchanged and still has to be applied.
const Renderer::Tex& Renderer::Tinted(const Tex& t, Color& c) {
  if (!software_ || !t.image) return t;
  const SDL_Color k = ToSdl(c);
  if (k.r == 255 && k.g == 255 && k.b == 255 && k.a == 255) return t;
  const std::pair<const SpriteImage*, std::uint32_t> key{t.image, Pack(k)};
  auto found = tinted_.find(key);
  // A new tint waits until asked two frames running (AskedTwice), drawn by
  // SDL's colour mod meanwhile; one made and let go is made again at once.
  const bool askedBefore = tintAsks_.Ask(key);
  if (found == tinted_.end() && frameCount_ > 1 && !askedBefore) return t;
  Tex& out = found != tinted_.end() ? found->second : tinted_[key];
  if (!out.tex || out.version != t.version) {
    // Assigning over a live texture would leak it and leave its bytes in cachedBytes_.
    Drop(out);
    const SpriteImage& img = *t.image;
    out = Make(TintedPixels(img, k).data(), img.w, img.h);
    out.version = t.version;
  }
  out.used = frameCount_;
  // The empty entry stays in tinted_, so the next call tries the upload again.
  if (!out.tex) return t;
  c = Color::White();
  return out;
}

const Renderer::Tex* Renderer::SpriteTexture(const std::string& name) {
  const SpriteImage* img = SpriteLibrary::Instance().Get(name);
  if (!img) return nullptr;
  Tex& t = sprites_[name];
  if (!t.tex || t.version != img->version) {
    Drop(t);
    t = Make(img->rgba.data(), img->w, img->h);
    t.version = img->version;
    // Tinted makes its copies from this image and passes over textures that have none.
    t.image = img;
    if (!t.tex) Log::Warning(Str("Sprite ", name, " could not be uploaded: ", SDL_GetError()));
  }
  t.used = frameCount_;
  return t.tex ? &t : nullptr;
}

const Renderer::Tex* Renderer::TextTexture(const DrawItem& d) {
  std::string key = TextPiece::Key(d.font, d.px, d.style, d.text);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    Tex t;
    TextPiece piece;
    piece.text = d.text;
    piece.font = d.font;
    piece.px = d.px;
    piece.style = d.style;
    if (const TextBitmap* b = FontCache::Instance().Bitmap(piece)) t = Make(b->rgba.data(), b->w, b->h);
    // Stored even when there is no bitmap or the upload failed, so the same text is not tried
    // again at each draw while the entry lasts.
    it = texts_.emplace(std::move(key), t).first;
  }
  it->second.used = frameCount_;
  return it->second.tex ? &it->second : nullptr;
}

const Renderer::Tex* Renderer::ScaledTexture(const SpriteImage& img, int w, int h, std::uint32_t tint) {
  // The version is part of the key: a changed image gets a new entry, and the old one ages out in
  // EvictTextures.
  Tex& t = scaled_[{&img, img.version, w, h, tint}];
  if (!t.tex) {
    std::vector<std::uint8_t> px = ScaledPixels(img, w, h, tint);
    t = Make(px.data(), w, h);
    t.version = img.version;
    FindMiddle(t, px);
  }
  t.used = frameCount_;
  return t.tex ? &t : nullptr;
}

std::size_t Renderer::cacheBytes() const {
  if (cacheCap_) return cacheCap_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  // A 1920 by 1080 output makes 8294400 bytes a screen, times kCacheScreens. If the size cannot be
  // read, w and h stay 0 and the default holds.
  return std::max(kDefaultCacheBytes, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 * kCacheScreens);
}

void Renderer::EvictTextures() {
  const std::size_t cap = cacheBytes();
  // Faces keep within half the budget, least recently drawn going first.
  std::size_t faces = faceBytes();
  while (faces > cap / 2 && !faces_.empty()) {
    auto oldest = std::min_element(faces_.begin(), faces_.end(), [](const auto& x, const auto& y) {
      return x.second.used != y.second.used ? x.second.used < y.second.used : x.second.made < y.second.made;
    });
    // Drop lowers only cachedBytes_, so this local total is kept by hand, before erase ends the
    // entry.
    faces -= static_cast<std::size_t>(oldest->second.w) * static_cast<std::size_t>(oldest->second.h) * 4;
    Drop(oldest->second);
    faces_.erase(oldest);
    ++evictions_;
  }
  if (cachedBytes_ <= cap) return;
  // Least recently drawn first, across every cache; what this frame drew may
  // go too when the budget is smaller than one frame: it is remade when drawn.
  struct Victim {
    std::uint64_t used, made;
    std::function<void()> drop;
  };
  std::vector<Victim> all;
  // Each victim holds an iterator into its cache, so the caches must be containers where erasing
  // one entry leaves the other iterators valid, as std::map does.
  auto collect = [&](auto& cache) {
    for (auto it = cache.begin(); it != cache.end(); ++it)
      all.push_back({it->second.used, it->second.made, [this, &cache, it] {
                       Drop(it->second);
                       cache.erase(it);
                     }});
  };
  collect(sprites_);
  collect(texts_);
  collect(tinted_);
  collect(scaled_);
  collect(faces_);
  std::sort(all.begin(), all.end(),
            [](const Victim& x, const Victim& y) { return x.used != y.used ? x.used < y.used : x.made < y.made; });
  for (Victim& v : all) {
    // Drop lowers cachedBytes_ as the loop goes, so it stops at the first point where the rest
    // fits.
    if (cachedBytes_ <= cap) break;
    v.drop();
    ++evictions_;
  }
}

}  // namespace eng::sdl
