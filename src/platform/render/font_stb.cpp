// Fonts through stb_truetype: no SDL, no FreeType, so the browser build sets
// text with it. Sizes, metrics and boxes follow SDL2_ttf's conventions (em
// size in pixels, whole-pixel advances, ceilinged line metrics) so a layout
// comes out the same size with either. Kerning is there but off by default:
// SDL2_ttf sets our fonts unkerned (its shaper is given no script, so their
// Latin pairs never apply), and kerning "To" or "AV" alone would make a web
// line up to a tenth narrower than the desktop's and wrap elsewhere.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/render/font_face.hpp"

namespace eng {

namespace {

// How far synthetic italics lean (x per y), as slanted fonts commonly do.
constexpr float kShear = 0.207f;

int Ceil(float v) { return static_cast<int>(std::ceil(v)); }

// Line metrics in FreeType's fixed point (16.16 scale, 26.6 pixels), as
// SDL2_ttf works them out: float rounding lands a pixel off at some sizes.
std::int64_t MulFix(std::int64_t a, std::int64_t b) {
  const std::int64_t c = (std::abs(a) * b + 0x8000) >> 16;
  return a < 0 ? -c : c;
}
int CeilPixels(std::int64_t v) { return static_cast<int>(((v + 63) & ~std::int64_t{63}) / 64); }
int Floor(float v) { return static_cast<int>(std::floor(v)); }

// Coverage grown by b pixels across and down: each pixel the strongest of
// the b + 1 by b + 1 square above and left of it.
std::vector<std::uint8_t> Dilated(const std::vector<std::uint8_t>& src, int w, int h, int b) {
  const int dw = w + b, dh = h + b;
  std::vector<std::uint8_t> across(static_cast<std::size_t>(dw) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < dw; ++x) {
      std::uint8_t v = 0;
      for (int k = std::max(0, x - w + 1); k <= b && k <= x; ++k) v = std::max(v, src[static_cast<std::size_t>(y * w + x - k)]);
      across[static_cast<std::size_t>(y * dw + x)] = v;
    }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh), 0);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      std::uint8_t v = 0;
      for (int k = std::max(0, y - h + 1); k <= b && k <= y; ++k) v = std::max(v, across[static_cast<std::size_t>((y - k) * dw + x)]);
      out[static_cast<std::size_t>(y * dw + x)] = v;
    }
  return out;
}

struct FontFile {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

class StbFace : public FontFace {
 public:
  StbFace(std::shared_ptr<const FontFile> file, int px, int style, bool kern)
      : file_(std::move(file)), style_(style), kern_(kern) {
    const stbtt_fontinfo* info = &file_->info;
    scale_ = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(px));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
    const std::int64_t em = std::lround(1.0 / stbtt_ScaleForMappingEmToPixels(info, 1));
    const std::int64_t scale = (std::int64_t{px} * 64 * 65536 + em / 2) / em;
    m_.ascent = CeilPixels(MulFix(asc, scale));
    m_.descent = CeilPixels(MulFix(desc, scale));
    m_.height = CeilPixels(MulFix(asc - desc, scale));
    m_.lineSkip = CeilPixels(MulFix(asc - desc + gap, scale));
    // Synthetic bold thickens strokes by a 24th of the em, both ways, and
    // leaves the advances (as SDL2_ttf's does).
    if (style & kFontBold) bold_ = std::max(1, static_cast<int>(std::lround(px / 24.0)));
  }

  bool HasGlyph(std::uint32_t cp) const override {
    return stbtt_FindGlyphIndex(&file_->info, static_cast<int>(cp)) != 0;
  }
  LineMetrics Metrics() const override { return m_; }

  bool Measure(const std::string& utf8, int* w, int* h) override {
    const Placement p = Place(utf8);
    *w = p.w;
    *h = p.h;
    return true;
  }

  bool Render(const std::string& utf8, TextBitmap& out) override {
    out = {};
    const Placement p = Place(utf8);
    if (p.w <= 0 || p.h <= 0) return false;
    const stbtt_fontinfo* info = &file_->info;
    std::vector<std::uint8_t> cover(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    std::vector<std::uint8_t> glyph;
    for (const Glyph& g : p.glyphs) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphBitmapBox(info, g.index, scale_, scale_, &x0, &y0, &x1, &y1);
      int gw = x1 - x0, gh = y1 - y0;
      if (gw <= 0 || gh <= 0) continue;
      glyph.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
      stbtt_MakeGlyphBitmap(info, glyph.data(), gw, gh, gw, scale_, scale_, g.index);
      if (bold_) {
        glyph = Dilated(glyph, gw, gh, bold_);
        gw += bold_;
        gh += bold_;
        x0 -= bold_ / 2;
        y0 -= bold_ / 2;
      }
      for (int r = 0; r < gh; ++r) {
        const int y = p.baseline + y0 + r;
        if (y < 0 || y >= p.h) continue;
        // Italic: the row slides right by its height over the baseline,
        // split between two pixels.
        const float shift = (style_ & kFontItalic) ? -(static_cast<float>(y0 + r) + 0.5f) * kShear : 0.0f;
        const int whole = Floor(shift);
        const int part = static_cast<int>(std::lround((shift - static_cast<float>(whole)) * 256));
        const std::uint8_t* src = &glyph[static_cast<std::size_t>(r) * static_cast<std::size_t>(gw)];
        std::uint8_t* dst = &cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w)];
        auto add = [&](int x, int v) {
          if (x >= 0 && x < p.w && v > 0) dst[x] = static_cast<std::uint8_t>(std::min(255, dst[x] + v));
        };
        for (int c = 0; c < gw; ++c) {
          if (!src[c]) continue;
          const int x = p.origin + g.x + x0 + c + whole;
          add(x, (src[c] * (256 - part) + 128) >> 8);
          add(x + 1, (src[c] * part + 128) >> 8);
        }
      }
    }
    out.w = p.w;
    out.h = p.h;
    out.rgba.resize(cover.size() * 4);
    for (std::size_t i = 0; i < cover.size(); ++i) {
      out.rgba[i * 4] = out.rgba[i * 4 + 1] = out.rgba[i * 4 + 2] = 255;
      out.rgba[i * 4 + 3] = cover[i];
    }
    return true;
  }

 private:
  struct Glyph {
    int index = 0;
    int x = 0;  // origin, pixels right of the pen's start
  };
  struct Placement {
    std::vector<Glyph> glyphs;
    int w = 0, h = 0;
    int origin = 0, baseline = 0;  // where the pen starts in the box
  };

  // Whole-pixel pen positions, kerning between pairs, and the box holding
  // every glyph and the pen's travel; as tall as a line at least.
  Placement Place(const std::string& utf8) const {
    const stbtt_fontinfo* info = &file_->info;
    Placement p;
    float pen = 0;
    int prev = -1, minX = 0, maxX = 0, minY = 0, maxY = m_.height;
    for (std::size_t i = 0; i < utf8.size();) {
      const int g = stbtt_FindGlyphIndex(info, static_cast<int>(NextCodepoint(utf8, &i)));
      if (prev >= 0 && kern_) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(info, prev, g)) * scale_;
      const int x = static_cast<int>(std::lround(pen));
      int advance = 0, lsb = 0;
      stbtt_GetGlyphHMetrics(info, g, &advance, &lsb);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphBitmapBox(info, g, scale_, scale_, &x0, &y0, &x1, &y1);
      if (x1 > x0 && y1 > y0) {
        x0 -= bold_ / 2;
        y0 -= bold_ / 2;
        x1 += bold_ - bold_ / 2;
        y1 += bold_ - bold_ / 2;
        if (style_ & kFontItalic) {
          x1 += Ceil(static_cast<float>(-y0) * kShear) + 1;
          x0 += Floor(static_cast<float>(-y1) * kShear);
        }
        minX = std::min(minX, x + x0);
        maxX = std::max(maxX, x + x1);
        minY = std::min(minY, m_.ascent + y0);
        maxY = std::max(maxY, m_.ascent + y1);
      }
      p.glyphs.push_back({g, x});
      pen = static_cast<float>(x) + std::round(static_cast<float>(advance) * scale_);
      prev = g;
    }
    maxX = std::max(maxX, static_cast<int>(std::lround(pen)));
    p.origin = -minX;
    p.baseline = m_.ascent - minY;
    p.w = maxX - minX;
    p.h = maxY - minY;
    return p;
  }

  std::shared_ptr<const FontFile> file_;
  int style_ = 0;
  bool kern_ = false;
  int bold_ = 0;
  float scale_ = 1;
  LineMetrics m_;
};

class StbFonts : public FontBackend {
 public:
  explicit StbFonts(bool kern) : kern_(kern) {}
  const char* name() const override { return "stb_truetype"; }
  bool ok() const override { return true; }
  std::string error() const override { return {}; }
  std::unique_ptr<FontFace> Open(const std::string& file, int px, int style, std::string* error) override {
    auto it = files_.find(file);
    if (it == files_.end()) {
      auto f = std::make_shared<FontFile>();
      std::ifstream in(file, std::ios::binary);
      f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      const int offset = f->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data.data(), 0);
      if (offset < 0 || !stbtt_InitFont(&f->info, f->data.data(), offset)) f.reset();
      it = files_.emplace(file, std::move(f)).first;
    }
    if (!it->second || px <= 0) {
      if (error) *error = it->second ? "bad size" : "not a font file that can be read";
      return nullptr;
    }
    return std::make_unique<StbFace>(it->second, px, style, kern_);
  }

 private:
  // Each file read once, shared by its sizes and styles.
  std::map<std::string, std::shared_ptr<const FontFile>> files_;
  bool kern_;
};

}  // namespace

std::unique_ptr<FontBackend> MakeStbFonts(bool kern) { return std::make_unique<StbFonts>(kern); }

}  // namespace eng
