#pragma once
// An object template: a named recipe that builds an object's components and
// children. Instantiating one runs the creation steps of what it built at once.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class GameObject;

struct Prefab {
  std::string name;
  std::function<void(GameObject&)> build;
};
using PrefabRef = std::shared_ptr<const Prefab>;

inline PrefabRef MakePrefab(std::string name, std::function<void(GameObject&)> build) {
  return std::make_shared<const Prefab>(Prefab{std::move(name), std::move(build)});
}

}  // namespace eng
