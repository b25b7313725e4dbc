#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/transform.hpp"

namespace eng {

// Only a pointer is needed here; engine.hpp, which defines Scene, itself includes this header.
class Scene;

// c as a T, or null: dynamic_cast with its answer kept per dynamic type, since
// frames ask the same few questions of the same few types all the time and
// dynamic_cast compares type names as strings. Main thread only, as the
// engine is.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (requires { static_cast<T*>(c); }) {
    if (!c) return nullptr;
    struct Answer {
      const std::type_info* type;
      bool is;
    };
    static std::vector<Answer> answers;  // sorted by type
    const std::type_info* type = &typeid(*c);
    auto it = std::lower_bound(answers.begin(), answers.end(), type,
                               [](const Answer& a, const std::type_info* t) { return std::less<>{}(a.type, t); });
    if (it == answers.end() || it->type != type) it = answers.insert(it, {type, dynamic_cast<T*>(c) != nullptr});
    return it->is ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

class GameObject : public Object {
 public:
  explicit GameObject(std::string name_ = "GameObject");
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return active_; }
  // Kept as the flags change, not walked up the parents: every frame asks it
  // of every component.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroying() const { return destroying_; }

  // T's constructor runs before Attach links the component to this object, so object access has to
  // wait until after construction. The reference is taken before the move empties c.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && t->alive()) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && t->alive()) out.push_back(t);
    return out;
  }

  // Depth first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // Ends the search of a whole branch at an inactive object, since everything below it is
    // inactive too.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* c : transform_.children())
      if (auto* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    // One vector is passed down the recursion, so results come out parent before children, in the
    // same order as GetComponentInChildren searches.
    CollectInChildren(out, includeInactive);
    return out;
  }

  template <class T>
  T* GetComponentInParent() const {
    // Starts at this object, so its own component wins over a parent's; active flags are not
    // checked on the way up.
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Component;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* c : transform_.children()) c->gameObject()->CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  // After this object's flag or parent changed: brings the kept
  // activeInHierarchy up to date here and below, telling the engine.
  void SyncActiveInHierarchy();

  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
};

// Defined here because it needs the complete GameObject. Gives null while the component has no
// object.
template <class T>
T* Component::GetComponent() const {
  return go_ ? go_->GetComponent<T>() : nullptr;
}

}  // namespace eng
