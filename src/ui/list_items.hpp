#pragma once
// The items of a scrolling list, taken down before the list is built again.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/object.hpp"

namespace cascade {

template <class Item>
void DestroyItems(std::vector<eng::Ref<Item>>& items) {
  for (auto& item : items)
    if (item) {
      // Out of the grid at once; the object itself goes at the end of the frame.
      item->gameObject()->SetActive(false);
      eng::engine().Destroy(item->gameObject());
    }
  items.clear();
}

}  // namespace cascade
