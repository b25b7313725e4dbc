#pragma once
// What the text cache needs from a font library: open a file at a pixel size,
// ask for glyphs, measure and rasterise one line of UTF-8. SDL2_ttf serves the
// desktop; stb_truetype serves where there is no SDL (the browser), and can be
// chosen on the desktop too so both are tested alike.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A rasterised string: white, coverage in alpha, straight alpha, rows top
// first, four bytes a pixel (laid out as a SpriteImage is).
struct TextBitmap {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

// Style bits added on top of what a font file draws.
inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;

// Whole pixels, y up from the baseline for ascent (descent is negative).
struct LineMetrics {
  int ascent = 0, descent = 0;
  int height = 0;    // one line's box
  int lineSkip = 0;  // baseline to baseline
};

class FontFace {
 public:
  virtual ~FontFace() = default;
  virtual bool HasGlyph(std::uint32_t codepoint) const = 0;
  virtual LineMetrics Metrics() const = 0;
  // The box a one-line string rasterises into; false when it cannot be measured.
  virtual bool Measure(const std::string& utf8, int* w, int* h) = 0;
  // False (and out left empty) when nothing could be drawn.
  virtual bool Render(const std::string& utf8, TextBitmap& out) = 0;
};

class FontBackend {
 public:
  virtual ~FontBackend() = default;
  virtual const char* name() const = 0;
  virtual bool ok() const = 0;
  virtual std::string error() const = 0;  // why it did not start
  // px is the em size in pixels (a point size at 72 dpi); null and *error set
  // when the file cannot be opened.
  virtual std::unique_ptr<FontFace> Open(const std::string& file, int px, int style, std::string* error) = 0;
};

std::unique_ptr<FontBackend> MakeStbFonts(bool kern = false);
#ifndef __EMSCRIPTEN__
std::unique_ptr<FontBackend> MakeTtfFonts();
#endif
// The build's own: SDL2_ttf on the desktop unless CASCADE_FONTS=stb, stb in
// the browser.
std::unique_ptr<FontBackend> MakeDefaultFonts();

// Reads one UTF-8 codepoint at s[*i] and moves *i past it; malformed bytes
// read as themselves, one at a time.
std::uint32_t NextCodepoint(const std::string& s, std::size_t* i);

}  // namespace eng
