/*
 * Keeps an ordered list of shared subscription records and calls their handlers in that order.
 * Unsubscribing marks a record before Compact drops it, so an Invoke already under way, which
 * walks its own copy of the list, still sees the mark and skips the handler.
 */
#pragma once
// Multicast events. A subscription made with an owner is released when the
// owner dies; handlers may subscribe or unsubscribe while the event runs.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.hpp"

namespace eng {

template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;

  int Subscribe(Handler fn, const Object* owner = nullptr) {
    auto s = std::make_shared<Sub>();
    s->id = next_++;
    s->fn = std::move(fn);
    if (owner) {
      s->owner = owner->life();
      s->owned = true;
      s->ownerPtr = owner;
    }
    subs_.push_back(s);
    return s->id;
  }

  void Unsubscribe(int id) {
    for (auto& s : subs_)
      if (s->id == id) s->removed = true;
    Compact();
  }

  void UnsubscribeOwner(const Object* owner) {
    for (auto& s : subs_)
      if (s->owned && s->ownerPtr == owner) s->removed = true;
    Compact();
  }

  void Invoke(A... args) {
    // The copy keeps the loop valid while handlers change subs_; a handler added during the run is
    // first called by the next Invoke.
    auto snapshot = subs_;
    for (auto& s : snapshot) {
      if (s->removed) continue;
      // Expiry is tested first because lock() on an expired owner gives null. The next test
      // catches a dead owner whose Life is still held elsewhere.
      if (s->owned && s->owner.expired()) s->removed = true;
      if (s->owned && !s->removed && !s->owner.lock()->alive) s->removed = true;
      if (s->removed) continue;
      s->fn(args...);
    }
    Compact();
  }

  int count() const {
    int n = 0;
    for (auto& s : subs_)
      if (!s->removed && (!s->owned || (!s->owner.expired() && s->owner.lock()->alive))) ++n;
    return n;
  }

  void Clear() { subs_.clear(); }

 private:
  struct Sub {
    int id = 0;
    Handler fn;
    std::weak_ptr<Life> owner;
    // Only compared, never dereferenced, so it may outlast the owner.
    const Object* ownerPtr = nullptr;
    bool owned = false;
    bool removed = false;
  };
  void Compact() {
    std::erase_if(subs_, [](const std::shared_ptr<Sub>& s) { return s->removed; });
  }
  std::vector<std::shared_ptr<Sub>> subs_;
  int next_ = 1;
};

}  // namespace eng
