/*
 * Gives every object its id and life flag, and tells the engine when a component is attached or an
 * object's effective active state flips.
 */
#include "platform/core/game_object.hpp"

#include "platform/core/engine.hpp"

namespace eng {

namespace {
std::uint64_t g_nextId = 1;
}

Object::Object() : life_(std::make_shared<Life>()), id_(g_nextId++) {}
Object::~Object() { life_->alive = false; }

GameObject::GameObject(std::string name_) : name(std::move(name_)) {}
// The engine unlinks a subtree before freeing it.
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject()->active_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (on == active_) return;
  // Compared before and after: under an inactive parent, flipping active_ changes nothing
  // effective, so the engine isn't told.
  bool was = activeInHierarchy();
  active_ = on;
  bool now = activeInHierarchy();
  if (was != now) Engine::Get().OnActiveChanged(this, now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before the engine hears of the component.
  raw->go_ = this;
  components_.push_back(std::move(c));
  Engine::Get().OnComponentAdded(raw);
}

}  // namespace eng
