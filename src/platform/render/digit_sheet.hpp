#pragma once
// Numbers that change every frame (the rolling score) drawn glyph by glyph:
// each digit is rasterised once per font, size and style and the number is
// composed from them, instead of a new string texture for every step.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/text.hpp"

namespace eng {

class DigitSheet {
 public:
  static DigitSheet& Instance();
  // Only digits, signs, the separators numbers are shown with and the
  // letters of the short forms (12.5K, 3.2M, 1.5B).
  static bool Covers(std::string_view text);
  // The piece cut into one piece per character, each at its advance from the
  // piece's left; the piece itself when a glyph cannot be measured.
  std::vector<TextPiece> Split(FontCache& fonts, const TextPiece& piece);
  std::size_t cachedBytes() const { return advances_.size() * sizeof(Advances); }

 private:
  using Advances = std::array<float, 128>;  // layout pixels; < 0 not measured
  // Per font, size and style; a handful in any run, cleared if it ever grows.
  static constexpr std::size_t kMaxBytes = 64 * 1024;
  std::map<std::string, Advances> advances_;
};

}  // namespace eng
