/*
 * Turns a number into single-character pieces by walking a pen along cached glyph widths. Split
 * does not check its text, so Covers should pass first: the width table has 128 slots, indexed by
 * character code.
 */
#include "platform/render/digit_sheet.hpp"

namespace eng {

DigitSheet& DigitSheet::Instance() {
  static DigitSheet sheet;
  return sheet;
}

bool DigitSheet::Covers(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '.' || c == ' ' || c == '-' || c == '+' || c == '\'' ||
          c == 'K' || c == 'M' || c == 'B'))
      return false;
  return true;
}

std::vector<TextPiece> DigitSheet::Split(FontCache& fonts, const TextPiece& piece) {
  std::string key = TextPiece::Key(piece.font, piece.px, piece.style, "");
  auto it = advances_.find(key);
  if (it == advances_.end()) {
    // At 512 bytes a table, 128 fit; the next new key empties the map first, before any reference
    // into it is taken.
    if ((advances_.size() + 1) * sizeof(Advances) > kMaxBytes) advances_.clear();
    Advances fresh;
    fresh.fill(-1);
    it = advances_.emplace(key, fresh).first;
  }
  Advances& adv = it->second;
  std::vector<TextPiece> out;
  float x = piece.x;
  for (char c : piece.text) {
    auto i = static_cast<std::size_t>(static_cast<unsigned char>(c));
    if (adv[i] < 0) {
      FontFace* f = fonts.Font(piece.font, piece.px, piece.style);
      int w = 0, h = 0;
      // One unmeasurable glyph discards the pieces built so far, though widths already measured
      // stay cached.
      if (!f || !f->Measure(std::string(1, c), &w, &h)) return {piece};
      adv[i] = static_cast<float>(w);
    }
    TextPiece g = piece;
    g.text = std::string(1, c);
    g.x = x;
    g.w = adv[i];
    // Widths 7 and 4 from x 10 put the third character at 21.
    x += adv[i];
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace eng
