#pragma once
// Where a line of text may end, by the Unicode line breaking rules (UAX #14):
// Chinese breaks between most characters, never before a closing mark, and
// Latin scripts at spaces and after hyphens. libunibreak on the desktop, the
// browser's own line breaker on the web.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class LineBreak : std::uint8_t { None, Allowed, Mandatory };

// One entry per byte of the UTF-8 text: may a line end after that byte.
// Bytes inside a character are None; the last byte is Mandatory.
std::vector<LineBreak> LineBreaks(const std::string& utf8);

}  // namespace eng
