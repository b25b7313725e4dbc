// The icon the desktop, the window and the web page show.
#include <gtest/gtest.h>

#include "platform/backends/sdl/offscreen.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "scenes/app_icon.hpp"

namespace cascade {
namespace {

// Alpha at (x, y) from the top left of a side x side RGBA picture.
int AlphaAt(const std::vector<std::uint8_t>& px, int side, int x, int y) {
  return px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4 + 3];
}

TEST(AppIcon, PlainIsClearAroundTheCardsAndMaskableIsFullBleed) {
  eng::Log::SetConsole(false);
  constexpr int side = 64;
  for (auto style : {IconStyle::Plain, IconStyle::Maskable}) {
    eng::Engine e;
    BuildAppIcon(e, style);
    auto px = eng::sdl::RenderToPixels(e, side, side);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(side * side * 4));
    EXPECT_GE(AlphaAt(px, side, side / 2, side / 2), 250) << "the cards are opaque";
    const int corner = AlphaAt(px, side, 0, side - 1);
    if (style == IconStyle::Plain) {
      EXPECT_EQ(corner, 0) << "a desktop icon has a clear ground";
    } else {
      EXPECT_EQ(corner, 255) << "a launcher's mask wants no clear pixels";
      // What a round mask keeps (the circle four fifths across) holds all of
      // the cards: the ring just outside it is ground alone.
      const auto ground = std::vector<std::uint8_t>(px.begin(), px.begin() + 3);
      for (int i = 0; i < 64; ++i) {
        const double a = i * 2 * 3.14159265 / 64, r = side * 0.41;
        const int x = static_cast<int>(side / 2 + r * std::cos(a)), y = static_cast<int>(side / 2 + r * std::sin(a));
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4];
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + 3), ground) << "card outside the safe circle at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace cascade
