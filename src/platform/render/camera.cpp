/*
 * Picks the camera to draw with and converts points between screen pixels and world units. Both
 * conversions take their scale from pixelsPerUnit and the engine's current screen size, so one
 * undoes the other only while camera and screen stay unchanged.
 */
#include "platform/render/camera.hpp"

#include "platform/core/engine.hpp"

namespace eng {

Camera* Camera::main() {
  // Asked every frame by input and drawing: remember it while it lives.
  static Ref<Camera> cached;
  // An untagged camera found by the fallback fails this test, so it is searched for again on every
  // call.
  if (cached && cached->isActiveAndEnabled() && cached->gameObject()->CompareTag("MainCamera")) return cached.get();
  cached = FindMain();
  return cached.get();
}

Camera* Camera::FindMain() {
  auto& e = Engine::Get();
  for (auto* go : e.FindGameObjectsWithTag("MainCamera"))
    if (auto* c = go->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return e.FindObjectOfType<Camera>();
}

float Camera::aspect() const {
  Vec2 s = Engine::Get().screenSize;
  return s.y > 0 ? s.x / s.y : 1.0f;
}

float Camera::pixelsPerUnit() const {
  Vec2 s = Engine::Get().screenSize;
  // A screen 1080 high with a size of 5 gives 1080 / 10 = 108 pixels per unit.
  return orthographicSize > 0 ? s.y / (2 * orthographicSize) : 1.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec2 s = Engine::Get().screenSize;
  float ppu = pixelsPerUnit();
  Vec3 cam = transform().position();
  return {cam.x + (screen.x - s.x / 2) / ppu, cam.y + (screen.y - s.y / 2) / ppu, cam.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec2 s = Engine::Get().screenSize;
  float ppu = pixelsPerUnit();
  Vec3 cam = transform().position();
  return {(world.x - cam.x) * ppu + s.x / 2, (world.y - cam.y) * ppu + s.y / 2, world.z - cam.z};
}

}  // namespace eng
