#pragma once
// Text with the fonts in assets/fonts, through a FontBackend (font_face.hpp).
// Strings are rasterised once per (font, pixel size, style, text) as white
// coverage and tinted when drawn; layouts (line breaks, measured widths) are
// cached too, so unchanged text costs no rasterising or measuring per frame.
//
// Font sizes are the em size in pixels (a point size at 72 dpi). Sizes are
// rounded to a small set of steps and the result is scaled to the exact size,
// so a text that grows or shrinks rasterises a handful of times.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/font_face.hpp"
#include "platform/ui/rich_text.hpp"

namespace eng {

struct TextPiece {
  std::string text;  // UTF-8, one style, no line break
  std::string font;  // resolved font file
  int px = 0;        // rasterised size
  int style = 0;     // kFontBold / kFontItalic applied on top of the file
  std::optional<Color> color;  // the run's colour; none: the base colour
  int line = 0;
  float x = 0, y = 0;  // top left within the line / block, layout pixels, y down
  float w = 0, h = 0;
  std::string key() const { return Key(font, px, style, text); }  // the bitmap cache key
  static std::string Key(const std::string& font, int px, int style, const std::string& text);
};

struct TextLayout {
  std::vector<TextPiece> pieces;
  std::vector<float> lineWidths;
  float width = 0, height = 0;  // layout pixels
  float scale = 1;              // screen pixels per layout pixel
};

struct TextRequest {
  std::vector<TextRun> runs;
  std::string font = "DejaVuSans-Bold";
  float px = 32;          // wanted em size in screen pixels
  float wrapWidth = 0;    // screen pixels; <= 0 no wrapping
  float lineSpacing = 1;
};

class FontCache {
 public:
  static FontCache& Instance();
  // A cache of its own on the given fonts (tests set one back-end beside the other).
  explicit FontCache(std::unique_ptr<FontBackend> backend);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  bool ok() const { return ok_; }
  // The size actually rasterised for a wanted size.
  static int Quantize(float px);
  // The font file for a name, bold variant when there is one ("" when none);
  // sets *style to the style bits to add.
  std::string Resolve(const std::string& name, bool bold, bool italic, int* style);
  // Opened once per file, size and style; null when it cannot be.
  FontFace* Font(const std::string& file, int px, int style);

  // Layout in layout pixels (scale = px / quantised px). Empty when no font.
  const TextLayout& Layout(const TextRequest& req);
  // White coverage on transparent; null for empty text or a failing font.
  const TextBitmap* Bitmap(const TextPiece& piece);

  // The size to lay owner's text out at this engine frame, when px is the
  // size it wants: px itself at rest, but while the size changes from one
  // frame to the next (a card growing in, a number popping) the next of a few
  // steps above it, drawn scaled down to px. So a size on the move is
  // rasterised at a handful of sizes, reused by every text that moves the
  // same way, not at each pixel size it passes; once it stops, it is drawn
  // at its own size again.
  float SteadySize(std::uint64_t owner, float px, std::uint64_t frame);
  // The step a moving size is drawn at: the first of 16 px x 2^(k/4)
  // (rounded up to whole pixels) at or above px.
  static float MovingStep(float px);

  // Size in screen pixels of a text laid out as asked.
  Vec2 Measure(const TextRequest& req) { const TextLayout& l = Layout(req); return {l.width * l.scale, l.height * l.scale}; }
  // Largest integer size in [minPx, maxPx] whose layout fits box (pixels).
  float FitSize(TextRequest req, Vec2 box, float minPx, float maxPx);

  // Counts for tests and benchmarks.
  int rasterised() const { return rasterised_; }
  int layoutsBuilt() const { return layoutsBuilt_; }
  // Drops entries not used for a while once the caches pass their bytes.
  void EndFrame();
  std::size_t cachedBytes() const { return bitmapBytes_ + layoutBytes_; }
  std::size_t openFonts() const { return fonts_.size(); }

 private:
  struct BitmapEntry {
    TextBitmap bitmap;  // w == 0: nothing drawn
    std::uint64_t used = 0;
    std::size_t bytes = 0;
  };
  struct LayoutEntry {
    TextLayout layout;
    std::uint64_t used = 0;
    std::size_t bytes = 0;
  };
  // An open face per file, size and style; bytes counts faces, not memory
  // (the font library's own caches are what each one costs).
  struct FontEntry {
    std::unique_ptr<FontFace> face;
    std::uint64_t used = 0;
    std::size_t bytes = 1;
  };
  const TextLayout& KeepLayout(const std::string& key, TextLayout layout);
  std::unique_ptr<FontBackend> backend_;
  bool ok_ = false;
  std::map<std::string, FontEntry> fonts_;
  std::size_t fontCount_ = 0;
  std::map<std::string, BitmapEntry> bitmaps_;
  std::map<std::string, LayoutEntry> layouts_;
  struct ResolvedFont {
    std::string file;
    int style = 0;
  };
  std::map<std::string, ResolvedFont> files_;
  std::set<std::string> warned_;
  struct Held {
    float px = 0;             // the size wanted at frame
    std::uint64_t frame = 0;  // the engine frame it was drawn at
    float drawn = 0;          // the size it was laid out at then
  };
  std::map<std::uint64_t, Held> held_;  // by owner, for SteadySize
  std::uint64_t heldFrame_ = 0;          // the frame last asked about
  std::uint64_t frame_ = 1;
  std::size_t bitmapBytes_ = 0, layoutBytes_ = 0;
  int rasterised_ = 0;
  int layoutsBuilt_ = 0;
  TextLayout empty_;
};

}  // namespace eng
