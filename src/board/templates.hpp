#pragma once
// Named object templates (effects, card backs, labels) that scene data and
// themes refer to by name.
#include <map>
#include <string>

#include "platform/core/prefab.hpp"

namespace cascade {

class Templates {
 public:
  static void Register(const std::string& name, eng::PrefabRef prefab) { Map()[name] = std::move(prefab); }
  // Null for an unknown or empty name.
  static eng::PrefabRef Find(const std::string& name) {
    auto it = Map().find(name);
    return it == Map().end() ? nullptr : it->second;
  }

 private:
  static std::map<std::string, eng::PrefabRef>& Map() {
    static std::map<std::string, eng::PrefabRef> m;
    return m;
  }
};

}  // namespace cascade
