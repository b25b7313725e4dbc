// Draws the game's icon (two fanned cards, the front one a 2048) with our own
// sprites and the offscreen renderer: cascade_icon OUT_DIR SIZE... writes
// OUT_DIR/<S>x<S>/apps/cascade.png for each size. Run by the build.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backends/sdl/offscreen.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "themes/game_sprites.hpp"

namespace {

using namespace eng;

// The border and label are children of the body, so the position and tilt set once on the body
// carry them along. One card takes sorting orders order to order + 2, so overlapping cards need
// bases at least 3 apart.
void Card(Engine& e, Vec3 at, float tiltDeg, Color body, int order, const char* label) {
  GameObject* go = e.CreateObject("card");
  go->transform().SetPosition(at);
  go->transform().SetLocalEulerAngles({0, 0, tiltDeg});
  auto& sr = go->AddComponent<SpriteRenderer>();
  sr.sprite = "CardBody";
  sr.color = body;
  sr.sortingOrder = order;
  // The height follows from the width through the game's own card aspect; the border copies this
  // size below, so the two stay matched.
  sr.size = {1.1f, 1.1f / cascade::kCardAspect};
  GameObject* edge = e.CreateObject("border");
  edge->transform().SetParent(&go->transform(), false);
  auto& border = edge->AddComponent<SpriteRenderer>();
  border.sprite = "CardBorder";
  border.color = {1, 1, 1, 0.85f};
  border.sortingOrder = order + 1;
  border.size = sr.size;
  if (!label) return;
  GameObject* text = e.CreateObject("label");
  text->transform().SetParent(&go->transform(), false);
  auto& tm = text->AddComponent<TextMesh>();
  tm.text = label;
  tm.fontSize = 0.3f;
  tm.sortingOrder = order + 2;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one size must follow the directory. Bad usage exits with 2, a failed icon with 1.
  if (argc < 3) {
    std::fprintf(stderr, "usage: cascade_icon OUT_DIR SIZE...\n");
    return 2;
  }
  Log::SetConsole(true, LogLevel::Warning);
  cascade::RegisterGameSprites();
  Engine e;
  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  auto& cam = camera->AddComponent<Camera>();
  cam.orthographicSize = 1.0f;
  cam.backgroundColor = {0.13f, 0.16f, 0.3f, 1};
  // The back card takes orders 0 and 1, the front one 10 to 12, so no part of the back card sorts
  // above the front.
  Card(e, {-0.22f, 0.02f, 0}, 14, {0.36f, 0.62f, 0.95f, 1}, 0, nullptr);
  Card(e, {0.16f, -0.04f, 0}, -8, {0.98f, 0.72f, 0.2f, 1}, 10, "2048");

  // The scene is built once and drawn again for each size. The first failure stops the run,
  // leaving icons already written in place.
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    std::string side = std::to_string(size);
    std::filesystem::path dir = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Text that is not a number parses as 0 and stops here, before the renderer is called.
    if (size <= 0 || !sdl::RenderToPng(e, (dir / "cascade.png").string(), size, size)) {
      std::fprintf(stderr, "cascade_icon: could not draw the %s icon in %s\n", argv[i], dir.c_str());
      return 1;
    }
  }
  return 0;
}
