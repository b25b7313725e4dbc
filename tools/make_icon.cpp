// Draws the game's icon (scenes/app_icon) with the offscreen renderer:
// cascade_icon [--maskable] OUT_DIR SIZE... writes OUT_DIR/<S>x<S>/apps/cascade.png
// for each size, with a clear ground (or, --maskable, the full-bleed one for
// the web page). Run by the build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/backends/sdl/offscreen.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "scenes/app_icon.hpp"

int main(int argc, char** argv) {
  int first = 1;
  auto style = cascade::IconStyle::Plain;
  if (argc > 1 && std::strcmp(argv[1], "--maskable") == 0) {
    style = cascade::IconStyle::Maskable;
    ++first;
  }
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: cascade_icon [--maskable] OUT_DIR SIZE...\n");
    return 2;
  }
  eng::Log::SetConsole(true, eng::LogLevel::Warning);
  eng::Engine e;
  cascade::BuildAppIcon(e, style);
  for (int i = first + 1; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    std::string side = std::to_string(size);
    std::filesystem::path dir = std::filesystem::path(argv[first]) / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const bool alpha = style == cascade::IconStyle::Plain;
    if (size <= 0 || !eng::sdl::RenderToPng(e, (dir / "cascade.png").string(), size, size, alpha)) {
      std::fprintf(stderr, "cascade_icon: could not draw the %s icon in %s\n", argv[i], dir.c_str());
      return 1;
    }
  }
  return 0;
}
