#pragma once
// Find-by-type lookup for the scene's one instance of a manager, cached until
// that instance goes away (a scene change counts as going away).
#include <string>
#include <typeinfo>

#include "platform/core/engine.hpp"

namespace cascade {

template <class T>
class Singleton {
 public:
  static T* instance() {
    if (!cached_) {
      cached_ = eng::engine().FindObjectOfType<T>(true);
      if (!cached_)
        eng::Log::Error(std::string("An instance of ") + typeid(T).name() +
                        " is needed in the scene, but there is none.");
    }
    return cached_.get();
  }

 private:
  static inline eng::Ref<T> cached_;
};

}  // namespace cascade
