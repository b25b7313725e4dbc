#include "platform/render/line_break.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <linebreak.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__
// Writes 1 (allowed) or 2 (mandatory) at the byte before each place the
// browser would break the line. Chromium's ICU line iterator where it is
// exposed; elsewhere word boundaries, which divide Chinese into words too, with
// no break before closing punctuation.
EM_JS(void, BrowserLineBreaks, (const char* text, int len, unsigned char* out), {
  var s = UTF8ToString(text, len);
  var bytes = [], at = 0;
  for (var i = 0; i < s.length;) {  // UTF-16 index -> UTF-8 byte offset
    var cp = s.codePointAt(i);
    bytes[i] = at;
    at += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    i += cp >= 0x10000 ? 2 : 1;
  }
  bytes[s.length] = at;
  var mark = function(end, hard) {
    if (end > 0 && end <= s.length) HEAPU8[out + bytes[end] - 1] = hard ? 2 : 1;
  };
  if (typeof Intl !== "undefined" && Intl.v8BreakIterator) {
    var it = new Intl.v8BreakIterator([], {type: "line"});
    it.adoptText(s);
    for (var pos = it.next(); pos !== -1; pos = it.next()) mark(pos, false);
  } else if (typeof Intl !== "undefined" && Intl.Segmenter) {
    var seg = new Intl.Segmenter([], {granularity: "word"});
    for (var part of seg.segment(s)) {
      // The patterns are strings: a backslash outside a string literal does
      // not survive the macro that carries this code (\s became s).
      if (part.index > 0 && !new RegExp("[\\s\\p{Pe}\\p{Pf}\\p{Po}]", "u").test(s[part.index]) &&
          !new RegExp("[\\p{Ps}\\p{Pi}]", "u").test(s[part.index - 1]))
        mark(part.index, false);
    }
  } else {
    for (var k = 0; k < s.length; ++k) if (s[k] === " ") mark(k + 1, false);
  }
  for (var n = 0; n < s.length; ++n) if (s[n] === "\n") mark(n + 1, true);
});
#endif

std::vector<LineBreak> LineBreaks(const std::string& utf8) {
  std::vector<LineBreak> out(utf8.size(), LineBreak::None);
  if (utf8.empty()) return out;
#ifdef __EMSCRIPTEN__
  std::vector<unsigned char> marks(utf8.size(), 0);
  BrowserLineBreaks(utf8.data(), static_cast<int>(utf8.size()), marks.data());
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i]) out[i] = marks[i] == 2 ? LineBreak::Mandatory : LineBreak::Allowed;
#else
  static const bool ready = (init_linebreak(), true);
  (void)ready;
  std::vector<char> brks(utf8.size());
  set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(utf8.data()), utf8.size(), nullptr, brks.data());
  for (std::size_t i = 0; i < brks.size(); ++i) {
    if (brks[i] == LINEBREAK_MUSTBREAK) out[i] = LineBreak::Mandatory;
    else if (brks[i] == LINEBREAK_ALLOWBREAK) out[i] = LineBreak::Allowed;
  }
#endif
  out.back() = LineBreak::Mandatory;
  return out;
}

}  // namespace eng
