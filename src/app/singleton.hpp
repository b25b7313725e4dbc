#pragma once
// Find-by-type lookup for the scene's one instance of a manager, cached until
// that instance goes away.
#include "platform/core/engine.hpp"

namespace cascade {

template <class T>
class Singleton {
 public:
  static T* instance() {
    if (!cached_) cached_ = eng::engine().FindObjectOfType<T>(true);
    return cached_.get();
  }

 private:
  static inline eng::Ref<T> cached_;
};

}  // namespace cascade
