/*
 * Gives objects their ids and life records, and keeps each object's stored activeInHierarchy in
 * step with its own flag and its parent's, passing a change down the tree and on to the engine.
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

void GameObject::SetActive(bool on) {
  if (on == active_) return;
  bool was = activeInHierarchy();
  active_ = on;
  SyncActiveInHierarchy();
  bool now = activeInHierarchy();
  if (was != now) Engine::Get().OnActiveChanged(this, now);
}

void GameObject::SyncActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  const bool now = active_ && (!parent || parent->gameObject()->activeInHierarchy_);
  // Unchanged here means unchanged below.
  if (now == activeInHierarchy_) return;
  // Stored before the children are visited, since each child reads its parent's stored value; a
  // child whose own flag is off stays inactive and ends the walk there.
  activeInHierarchy_ = now;
  if (Engine::Exists()) Engine::Get().OnHierarchyActiveSet(this);
  for (auto* child : transform_.children()) child->gameObject()->SyncActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->go_ = this;
  components_.push_back(std::move(c));
  Engine::Get().OnComponentAdded(raw);
}

}  // namespace eng
