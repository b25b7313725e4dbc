#include "platform/render/text.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/log.hpp"
#include "platform/files/resources.hpp"
#include "platform/render/line_break.hpp"

namespace eng {

namespace {
// The name contains "Bold", so Resolve neither looks for a bolder file nor adds synthetic bold to
// it.
constexpr const char* kDefaultFont = "DejaVuSans-Bold";
// Has the glyphs the Latin fonts lack (Chinese among them).
constexpr const char* kFallbackFont = "DroidSansFallback";
// Rasterised strings and layouts kept between frames, in bytes. A frame
// draws well under a megabyte of text; the rest is past scores and labels,
// and a window keeps a texture of each string drawn besides.
constexpr std::size_t kMaxBitmapBytes = std::size_t{2} << 20;
constexpr std::size_t kMaxLayoutBytes = std::size_t{2} << 20;
// Open faces: text that grows or shrinks meets a new size every few frames,
// and each face keeps its own glyph caches, so the ones not used lately close.
constexpr std::size_t kMaxOpenFonts = 24;

// The UTF-8 text cut where the font starts or stops having the glyphs, each
// stretch with whether the font lacks them. Spaces go with what they follow.
std::vector<std::pair<std::string, bool>> SplitByCover(const FontFace& font, const std::string& text) {
  std::vector<std::pair<std::string, bool>> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::uint32_t cp = NextCodepoint(text, &i);
    bool missing = cp > 0x20 && !font.HasGlyph(cp);
    // A space or line break joins the stretch before it, so "Hi " stays whole ahead of a missing
    // glyph. At the very start there is nothing to follow and it counts as covered.
    if (cp <= 0x20 && !out.empty()) missing = out.back().second;
    if (out.empty() || out.back().second != missing) out.emplace_back("", missing);
    out.back().first += text.substr(start, i - start);
  }
  // Empty text still gives one stretch, so callers get at least one entry to read.
  if (out.empty()) out.emplace_back("", false);
  return out;
}

// The bundled fonts as Debian ships them (fonts-dejavu-core,
// fonts-droid-fallback): where the system has them, the copies in the assets
// are not needed (an install leaves them out). The browser has only its own.
std::string SystemFontPath(const std::string& name) {
#if defined(__EMSCRIPTEN__)
  (void)name;
  return {};
#else
  static const std::pair<const char*, const char*> kSystem[] = {
      {"DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"DroidSansFallback", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"},
  };
  std::error_code ec;
  for (const auto& [font, file] : kSystem)
    if (name == font && std::filesystem::is_regular_file(file, ec)) return file;
  return {};
#endif
}

std::string FontPath(const std::string& name) {
  namespace fs = std::filesystem;
  if (std::string system = SystemFontPath(name); !system.empty()) return system;
  std::error_code ec;
  fs::path dir = fs::path(resources::AssetsFolder()) / "fonts";
  for (const char* ext : {"", ".ttf", ".otf"}) {
    if (name.empty()) break;
    fs::path p = dir / (name + ext);
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Oldest first down to three quarters of the cap; what the last two frames
// used stays.
template <class Map>
void Evict(Map& m, std::size_t& bytes, std::size_t cap, std::uint64_t frame) {
  if (bytes <= cap) return;
  // Map iterators survive the erasing of other elements, so they can be collected, sorted and
  // erased one by one.
  std::vector<std::pair<std::uint64_t, typename Map::iterator>> old;
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it->second.used + 1 < frame) old.push_back({it->second.used, it});
  std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::size_t target = cap * 3 / 4;
  for (auto& [used, it] : old) {
    if (bytes <= target) break;
    // Taken off before the erase, which destroys the entry holding the count. For fonts each entry
    // counts 1, so a sweep starts above 24 and aims for 18.
    bytes -= it->second.bytes;
    m.erase(it);
  }
}
}  // namespace

// The text goes last, so a '|' inside it cannot shift the other fields. Colour is not part of the
// key: pieces that differ only in tint share a bitmap.
std::string TextPiece::Key(const std::string& font, int px, int style, const std::string& text) {
  return Str(font, '|', px, '|', style, '|', text);
}

FontCache& FontCache::Instance() {
  static FontCache cache(MakeDefaultFonts());
  return cache;
}

FontCache::FontCache(std::unique_ptr<FontBackend> backend) : backend_(std::move(backend)) {
  // Tests the member, as the parameter has been moved from. When this is false, Layout returns the
  // empty layout and Font returns null.
  ok_ = backend_ && backend_->ok();
  if (!ok_) Log::Error(Str("Text: ", backend_ ? backend_->name() : "no font library", " failed to start: ",
                           backend_ ? backend_->error() : ""));
}

FontCache::~FontCache() = default;

// Whole pixels up to 48, then steps of 4 percent up to 512. For 100, log(100 / 48) / log(1.04) is
// 18.7, rounded to 19, and 48 * 1.04^19 gives 101. The negated test also sends NaN to 1.
int FontCache::Quantize(float px) {
  if (!(px > 1)) return 1;
  if (px <= 48) return static_cast<int>(std::lround(px));
  const double step = std::log(1.04);
  double k = std::round(std::log(px / 48.0) / step);
  return std::min(512, static_cast<int>(std::lround(48.0 * std::exp(k * step))));
}

std::string FontCache::Resolve(const std::string& name, bool bold, bool italic, int* style) {
  std::string key = name + (bold ? "|b" : "|");
  auto it = files_.find(key);
  if (it == files_.end()) {
    std::string want = name.empty() ? kDefaultFont : name;
    std::string file = FontPath(want);
    if (file.empty()) {
      if (warned_.insert(want).second) Log::Warning(Str("Font not found: ", want, ", using ", kDefaultFont));
      want = kDefaultFont;
      file = FontPath(want);
      if (file.empty() && warned_.insert("*").second)
        Log::Error(Str("Text: no fonts in ", resources::AssetsFolder(), "/fonts; text is not drawn"));
    }
    if (!file.empty()) Log::Info(Str("Text: ", want, " from ", file));
    ResolvedFont r{file, 0};
    // Bold runs use the family's bold file when it ships one, else synthetic bold.
    if (bold && want.find("Bold") == std::string::npos) {
      if (std::string b = FontPath(want + "-Bold"); !b.empty())
        r.file = b;
      else
        r.style = kFontBold;
    }
    it = files_.emplace(key, r).first;
  }
  *style = it->second.style | (italic ? kFontItalic : 0);
  return it->second.file;
}

FontFace* FontCache::Font(const std::string& file, int px, int style) {
  if (!ok_ || file.empty()) return nullptr;
  std::string key = Str(file, '|', px, '|', style);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.used = frame_;
    return it->second.face.get();
  }
  std::string error;
  std::unique_ptr<FontFace> f = backend_->Open(file, px, style, &error);
  if (!f && warned_.insert(file).second) Log::Error(Str("Text: cannot open ", file, ": ", error));
  // A failed open is stored too, as a null face, so it is not tried again while the entry lives.
  // The new entry's bytes start at 1, matching the count added below.
  FontEntry& e = fonts_[key];
  e.face = std::move(f);
  e.used = frame_;
  ++fontCount_;
  return e.face.get();
}

const TextLayout& FontCache::Layout(const TextRequest& req) {
  if (!ok_ || !(req.px > 0)) return empty_;
  const int base = Quantize(req.px);
  const float scale = req.px / static_cast<float>(base);
  const float wrap = req.wrapWidth > 0 ? req.wrapWidth / scale : 0;

  std::string key = Str(req.font, '|', base, '|', std::lround(wrap), '|', req.lineSpacing);
  for (auto& r : req.runs) {
    key += Str('\x1f', r.bold, r.italic, '|', r.size ? *r.size : 0.0f, '|');
    if (r.color) key += Str(r.color->r, ',', r.color->g, ',', r.color->b, ',', r.color->a);
    key += '|';
    key += r.text;
  }
  auto found = layouts_.find(key);
  if (found != layouts_.end()) {
    found->second.used = frame_;
    return found->second.layout;
  }
  ++layoutsBuilt_;

  TextLayout out;
  out.scale = scale;
  struct Style {
    std::string file;
    int px, style;
    FontFace* font;
  };
  std::vector<Style> styles;
  // Stretches the chosen font cannot show (Chinese in a Latin font) are set in
  // the fallback font; digits and Latin letters around them stay as they are.
  std::vector<TextRun> runs;
  std::vector<bool> fallback;
  {
    int style = 0;
    FontFace* chosen = Font(Resolve(req.font, false, false, &style), base, style);
    const bool canFallBack = chosen && !FontPath(kFallbackFont).empty();
    for (const TextRun& r : req.runs) {
      if (!canFallBack) {
        runs.push_back(r);
        fallback.push_back(false);
        continue;
      }
      for (auto& [text, missing] : SplitByCover(*chosen, r.text)) {
        TextRun part = r;
        part.text = text;
        runs.push_back(part);
        fallback.push_back(missing);
      }
    }
  }
  for (std::size_t ri = 0; ri < runs.size(); ++ri) {
    const TextRun& r = runs[ri];
    Style s;
    s.file = Resolve(fallback[ri] ? kFallbackFont : req.font, r.bold, r.italic, &s.style);
    s.px = r.size ? Quantize(*r.size / scale) : base;
    s.font = Font(s.file, s.px, s.style);
    styles.push_back(s);
  }
  int baseStyle = 0;
  FontFace* baseFont = Font(Resolve(req.font, false, false, &baseStyle), base, baseStyle);
  if (!baseFont) return KeepLayout(key, std::move(out));
  auto width = [](FontFace* f, const std::string& s) {
    int w = 0, h = 0;
    if (!s.empty()) f->Measure(s, &w, &h);
    return static_cast<float>(w);
  };

  // Lines of pieces; widths first, vertical placement once a line is complete.
  std::vector<std::vector<TextPiece>> lines(1);
  std::vector<std::vector<int>> pieceStyle(1);
  float x = 0, trimmed = 0;
  std::vector<float> widths;
  auto endLine = [&] {
    widths.push_back(trimmed);
    lines.emplace_back();
    pieceStyle.emplace_back();
    x = trimmed = 0;
  };
  // Break opportunities over the whole text, so a run boundary (a colour, the
  // fallback font) is no place to break unless the rules say so.
  std::string whole;
  for (const TextRun& r : runs) whole += r.text;
  const std::vector<LineBreak> breaks = wrap > 0 ? LineBreaks(whole) : std::vector<LineBreak>{};
  std::size_t offset = 0;
  for (std::size_t ri = 0; ri < runs.size(); offset += runs[ri].text.size(), ++ri) {
    const Style& st = styles[ri];
    if (!st.font) continue;
    const std::string& text = runs[ri].text;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '\n') {
        endLine();
        ++i;
        continue;
      }
      // A token runs to the next place a line may end: a word and the spaces
      // after it, or one Chinese character.
      std::size_t end = i;
      while (end < text.size() && text[end] != '\n') {
        ++end;
        if (!breaks.empty() && breaks[offset + end - 1] != LineBreak::None) break;
        if (breaks.empty() && text[end - 1] == ' ' && (end == text.size() || text[end] != ' ')) break;
      }
      std::size_t wordEnd = end;
      while (wordEnd > i && text[wordEnd - 1] == ' ') --wordEnd;
      std::string word = text.substr(i, wordEnd - i), token = text.substr(i, end - i);
      float ww = width(st.font, word), tw = end > wordEnd ? width(st.font, token) : ww;
      const bool breakable = breaks.empty() || offset + i == 0 || breaks[offset + i - 1] != LineBreak::None;
      if (wrap > 0 && x > 0 && breakable && x + ww > wrap + 0.5f) endLine();
      auto& line = lines.back();
      auto& ls = pieceStyle.back();
      if (!line.empty() && ls.back() == static_cast<int>(ri)) {
        line.back().text += token;
      } else {
        TextPiece p;
        p.text = token;
        p.font = st.file;
        p.px = st.px;
        p.style = st.style;
        p.color = runs[ri].color;
        p.x = x;
        line.push_back(p);
        ls.push_back(static_cast<int>(ri));
      }
      trimmed = x + ww;
      x += tw;
      i = end;
    }
  }
  widths.push_back(trimmed);

  float top = 0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    auto& line = lines[li];
    const LineMetrics bm = baseFont->Metrics();
    int ascent = bm.ascent, skip = bm.lineSkip, height = bm.height;
    if (!line.empty()) ascent = skip = height = 0;
    for (std::size_t pi = 0; pi < line.size(); ++pi) {
      const LineMetrics m = styles[static_cast<std::size_t>(pieceStyle[li][pi])].font->Metrics();
      ascent = std::max(ascent, m.ascent);
      skip = std::max(skip, m.lineSkip);
      height = std::max(height, m.height);
    }
    for (std::size_t pi = 0; pi < line.size(); ++pi) {
      TextPiece& p = line[pi];
      FontFace* f = styles[static_cast<std::size_t>(pieceStyle[li][pi])].font;
      const LineMetrics m = f->Metrics();
      p.line = static_cast<int>(li);
      p.w = width(f, p.text);
      p.h = static_cast<float>(m.height);
      p.y = top + static_cast<float>(ascent - m.ascent);
      out.pieces.push_back(p);
    }
    out.lineWidths.push_back(widths[li]);
    out.width = std::max(out.width, widths[li]);
    bool last = li + 1 == lines.size();
    top += last ? static_cast<float>(height) : static_cast<float>(skip) * req.lineSpacing;
  }
  out.height = top;
  return KeepLayout(key, std::move(out));
}

const TextLayout& FontCache::KeepLayout(const std::string& key, TextLayout layout) {
  std::size_t bytes = sizeof(LayoutEntry) + 2 * key.size() + layout.lineWidths.size() * sizeof(float);
  for (const TextPiece& p : layout.pieces) bytes += sizeof(TextPiece) + p.text.size() + p.font.size();
  LayoutEntry& e = layouts_[key];
  // A new entry has bytes 0, so the full size is added; for an existing key only the difference
  // counts.
  layoutBytes_ += bytes - e.bytes;
  e = {std::move(layout), frame_, bytes};
  return e.layout;
}

const TextBitmap* FontCache::Bitmap(const TextPiece& piece) {
  std::string text = piece.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A piece of nothing but spaces has nothing to draw. The trimmed copy serves this test alone;
  // the key and the rendering use the piece's full text.
  if (text.empty()) return nullptr;
  std::string key = piece.key();
  if (auto it = bitmaps_.find(key); it != bitmaps_.end()) {
    it->second.used = frame_;
    return it->second.bitmap.w > 0 ? &it->second.bitmap : nullptr;
  }
  TextBitmap out;
  if (FontFace* f = Font(piece.font, piece.px, piece.style)) {
    if (f->Render(piece.text, out)) ++rasterised_;
  }
  if (out.w <= 0 || out.h <= 0) out = {};
  // Summed before the move below, which empties out. Failed renders are stored with w = 0, so the
  // next call returns null without trying again.
  const std::size_t bytes = sizeof(BitmapEntry) + 2 * key.size() + out.rgba.size();
  BitmapEntry& e = bitmaps_[key];
  e = {std::move(out), frame_, bytes};
  bitmapBytes_ += bytes;
  return e.bitmap.w > 0 ? &e.bitmap : nullptr;
}

float FontCache::FitSize(TextRequest req, Vec2 box, float minPx, float maxPx) {
  int lo = std::max(1, static_cast<int>(std::floor(minPx))), hi = std::max(lo, static_cast<int>(std::floor(maxPx)));
  auto fits = [&](int px) {
    // Only the base size changes between tries; runs with their own size keep it, and the wrap
    // width stays as given.
    req.px = static_cast<float>(px);
    Vec2 s = Measure(req);
    return s.x <= box.x + 0.5f && s.y <= box.y + 0.5f;
  };
  if (fits(hi)) return maxPx;
  // Even the smallest size is too big: it is returned anyway, so the caller must expect the text
  // to overflow the box.
  if (!fits(lo)) return static_cast<float>(lo);
  // lo fits and hi does not, throughout. From 10 and 20 with 13 the largest that fits, the tries
  // are 15, 12, 13 and 14, ending with lo = 13.
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return static_cast<float>(lo);
}

float FontCache::MovingStep(float px) {
  if (!(px > 1)) return px;
  const double k = std::ceil(4 * std::log2(px / 16.0) - 1e-4);
  return std::min(512.0f, static_cast<float>(std::ceil(16.0 * std::exp2(k / 4) - 1e-3)));
}

float FontCache::SteadySize(std::uint64_t owner, float px, std::uint64_t frame) {
  heldFrame_ = frame;  // a new engine (a relaunch) counts its frames from 0 again
  Held& h = held_[owner];
  if (h.frame == frame && h.px == px) return h.drawn;  // the same frame built again
  // Moving only when it changed since the frame just before: a screen built
  // now and then (headless) always draws exact sizes.
  const bool moving = h.frame + 1 == frame && h.px != px;
  h = {px, frame, moving ? std::max(px, MovingStep(px)) : px};
  return h.drawn;
}

void FontCache::EndFrame() {
  // Entries older than the last frame (or an engine's before it) can no
  // longer read as moving.
  std::erase_if(held_, [&](const auto& e) { return e.second.frame + 1 < heldFrame_ || e.second.frame > heldFrame_; });
  ++frame_;
  Evict(bitmaps_, bitmapBytes_, kMaxBitmapBytes, frame_);
  Evict(layouts_, layoutBytes_, kMaxLayoutBytes, frame_);
  Evict(fonts_, fontCount_, kMaxOpenFonts, frame_);
}

}  // namespace eng
