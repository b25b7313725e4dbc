#pragma once
// Base of everything a scene owns, and the non-owning handle to it.
#include <cstdint>
#include <memory>

namespace eng {

// Shared between an object and every handle to it; cleared when the object dies.
struct Life {
  bool alive = true;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool alive() const { return life_->alive; }
  const std::shared_ptr<Life>& life() const { return life_; }
  std::uint64_t instanceId() const { return id_; }

 protected:
  void Kill() { life_->alive = false; }
  friend class Engine;

 private:
  std::shared_ptr<Life> life_;
  std::uint64_t id_;
};

// Non-owning handle: reads as absent once its object is destroyed or its
// scene unloaded. Never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p), life_(p ? p->life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.get()), life_(o.get() ? o.get()->life() : nullptr) {}

  T* get() const { return life_ && life_->alive ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { p_ = nullptr; life_.reset(); }

 private:
  T* p_ = nullptr;
  std::shared_ptr<Life> life_;
};

}  // namespace eng
