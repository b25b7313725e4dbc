#pragma once
// Rich text runs and UTF-8 helpers, shared by canvas Text and world TextMesh.
//
// Tags: <b>..</b>, <i>..</i>, <color=#RRGGBB>/<color=#RRGGBBAA>..</color>,
// <size=N>..</size>. Tags nest; an unclosed tag runs to the end; anything that
// is not a well-formed known tag (or a stray closing tag) stays as literal text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

struct TextRun {
  std::string text;            // UTF-8, may contain '\n'
  std::optional<Color> color;  // none: the component's colour
  bool bold = false;
  bool italic = false;
  std::optional<float> size;   // none: the component's font size (same units)

  // The run's colour replaces the base rgb; alphas multiply, so fading the
  // component fades coloured runs too.
  Color Resolve(Color base) const {
    if (!color) return base;
    return {color->r, color->g, color->b, color->a * base.a};
  }
  float ResolveSize(float base) const { return size ? *size : base; }
  bool operator==(const TextRun&) const = default;
};

// Adjacent runs of the same style are merged; empty runs are dropped.
std::vector<TextRun> ParseRichText(const std::string& text);

void AppendUtf8(std::string& s, std::uint32_t codepoint);
// Removes the last codepoint; false when empty.
bool PopUtf8(std::string& s);
int Utf8Length(const std::string& s);

}  // namespace eng
