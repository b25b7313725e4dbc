/*
 * Decodes UTF-8 one codepoint at a time for the text code, and picks which font library the
 * program runs on.
 */
#include "platform/render/font_face.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/core/log.hpp"

namespace eng {

std::uint32_t NextCodepoint(const std::string& s, std::size_t* i) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // For "é" (C3 A9) n is 2, the mask 0x1F leaves 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
  std::uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n && *i + k < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += n;
  return cp;
}

std::unique_ptr<FontBackend> MakeDefaultFonts() {
#ifdef __EMSCRIPTEN__
  return MakeStbFonts();
#else
  const std::string_view pick = std::getenv("CASCADE_FONTS") ? std::getenv("CASCADE_FONTS") : "";
  // An unset variable reads as empty and falls through to SDL_ttf silently.
  if (pick == "stb") {
    Log::Info("Fonts: stb_truetype (CASCADE_FONTS=stb)");
    return MakeStbFonts();
  }
  if (!pick.empty() && pick != "ttf")
    Log::Warning(Str("Fonts: CASCADE_FONTS=", pick, " is neither stb nor ttf; using SDL_ttf"));
  return MakeTtfFonts();
#endif
}

}  // namespace eng
