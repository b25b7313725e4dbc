#pragma once
// The items of a scrolling list of three columns: taken down before the list
// is built again, and the content sized to them.
#include <algorithm>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/rect_transform.hpp"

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

// The scrolling content as tall as the grid's rows of three need; its width stays.
inline void FitContentToGrid(eng::RectTransform& content, eng::GridLayoutGroup& grid, int items) {
  int rows = (items + 2) / 3;
  float height = grid.padding.top + grid.padding.bottom + static_cast<float>(rows) * grid.cellSize.y +
                 static_cast<float>(std::max(rows - 1, 0)) * grid.spacing.y;
  grid.SetEnabled(false);
  content.sizeDelta.y = height;
  grid.SetEnabled(true);
}

}  // namespace cascade
