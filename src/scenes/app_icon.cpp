/*
 * Builds the icon as a small scene of a camera and two tilted cards. The style changes only the
 * camera, its zoom and its background, so both icons show the same cards. Each card is a body with
 * its border and an optional label parented to it, which take its position and tilt.
 */
#include "scenes/app_icon.hpp"

#include "platform/core/engine.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "themes/game_sprites.hpp"

namespace cascade {

namespace {

using namespace eng;

// A card takes three sorting orders: body at order, border one above, label two above. Cards that
// overlap need orders at least 3 apart; 0 and 10 here.
void Card(Engine& e, Vec3 at, float tiltDeg, Color body, int order, const char* label) {
  GameObject* go = e.CreateObject("card");
  go->transform().SetPosition(at);
  go->transform().SetLocalEulerAngles({0, 0, tiltDeg});
  auto& sr = go->AddComponent<SpriteRenderer>();
  sr.sprite = "CardBody";
  sr.color = body;
  sr.sortingOrder = order;
  sr.size = {1.1f, 1.1f / kCardAspect};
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

void BuildAppIcon(Engine& e, IconStyle style) {
  RegisterGameSprites();
  GameObject* camera = e.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  auto& cam = camera->AddComponent<Camera>();
  // The fanned cards reach the square's corners; a launcher's mask keeps the
  // circle four fifths across, so there they are drawn smaller.
  cam.orthographicSize = style == IconStyle::Maskable ? 1.45f : 1.0f;
  cam.backgroundColor = style == IconStyle::Maskable ? Color{0.13f, 0.16f, 0.3f, 1} : Color{0, 0, 0, 0};
  // Plain's background has alpha 0, and this flag keeps that alpha in the picture.
  cam.keepBackgroundAlpha = true;
  Card(e, {-0.22f, 0.02f, 0}, 14, {0.36f, 0.62f, 0.95f, 1}, 0, nullptr);
  Card(e, {0.16f, -0.04f, 0}, -8, {0.98f, 0.72f, 0.2f, 1}, 10, "2048");
}

}  // namespace cascade
