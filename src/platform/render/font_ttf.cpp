// Fonts through SDL2_ttf (FreeType, HarfBuzz): the desktop's text.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <map>
#include <memory>

#include "platform/files/files.hpp"
#include "platform/render/font_face.hpp"

namespace eng {

namespace {

// Open hands its style bits to TTF_SetFontStyle unchanged, so the two sets of values must agree.
static_assert(kFontBold == TTF_STYLE_BOLD && kFontItalic == TTF_STYLE_ITALIC);

using FontBytes = std::shared_ptr<const std::string>;

class TtfFace : public FontFace {
 public:
  // f reads from bytes, which it keeps for as long as it lives.
  TtfFace(TTF_Font* f, FontBytes bytes) : f_(f), bytes_(std::move(bytes)) {}
  // Static teardown: SDL_ttf may already be gone with the process.
  ~TtfFace() override {
    if (TTF_WasInit()) TTF_CloseFont(f_);
  }
  bool HasGlyph(std::uint32_t cp) const override { return TTF_GlyphIsProvided32(f_, cp) != 0; }
  LineMetrics Metrics() const override {
    return {TTF_FontAscent(f_), TTF_FontDescent(f_), TTF_FontHeight(f_), TTF_FontLineSkip(f_)};
  }
  bool Measure(const std::string& utf8, int* w, int* h) override {
    return TTF_SizeUTF8(f_, utf8.c_str(), w, h) == 0;
  }
  bool Render(const std::string& utf8, TextBitmap& out) override {
    out = {};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    out.w = c->w;
    out.h = c->h;
    const std::size_t row = static_cast<std::size_t>(c->w) * 4;
    out.rgba.resize(row * static_cast<std::size_t>(c->h));
    for (int y = 0; y < c->h; ++y)
      std::memcpy(&out.rgba[static_cast<std::size_t>(y) * row],
                  static_cast<const std::uint8_t*>(c->pixels) + static_cast<std::ptrdiff_t>(y) * c->pitch, row);
    SDL_FreeSurface(c);
    return true;
  }

 private:
  TTF_Font* f_;
  FontBytes bytes_;
};

class TtfFonts : public FontBackend {
 public:
  TtfFonts() : ok_(TTF_WasInit() || TTF_Init() == 0) {
    if (!ok_) error_ = TTF_GetError();
  }
  const char* name() const override { return "SDL_ttf"; }
  bool ok() const override { return ok_; }
  std::string error() const override { return error_; }
  std::unique_ptr<FontFace> Open(const std::string& file, int px, int style, std::string* error) override {
    if (!ok_) {
      if (error) *error = error_;
      return nullptr;
    }
    // Each size is a face of its own: the file is read once and every size
    // opened from memory, not from the disk again.
    FontBytes& bytes = files_[file];
    if (!bytes) {
      auto text = files::ReadAll(file);
      if (!text) {
        if (error) *error = "cannot read " + file;
        files_.erase(file);
        return nullptr;
      }
      bytes = std::make_shared<const std::string>(std::move(*text));
    }
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, px);
    if (!f) {
      if (error) *error = TTF_GetError();
      return nullptr;
    }
    TTF_SetFontStyle(f, style);
    return std::make_unique<TtfFace>(f, bytes);
  }

 private:
  bool ok_;
  std::string error_;
  std::map<std::string, FontBytes> files_;
};

}  // namespace

std::unique_ptr<FontBackend> MakeTtfFonts() { return std::make_unique<TtfFonts>(); }

}  // namespace eng
