/*
 * Each entry joins the shortest shelf that suits it, or opens a new one at top_ while rows remain.
 */
#include "platform/render/shelf_packer.hpp"

namespace eng {

bool ShelfPacker::Place(int w, int h, int& x, int& y) {
  if (w <= 0 || h <= 0) return false;
  const int pw = w + 2 * gutter_, ph = h + 2 * gutter_;
  if (pw > size_ || ph > size_) return false;
  // The lowest shelf it fits without wasting most of the shelf's height.
  Shelf* best = nullptr;
  // Gutters included, an entry 10 high may join shelves 10 to 20 high; one of 21 is passed over.
  for (Shelf& s : shelves_)
    if (ph <= s.h && ph * 2 >= s.h && s.x + pw <= size_ && (!best || s.h < best->h)) best = &s;
  if (!best) {
    if (top_ + ph > size_) return false;
    shelves_.push_back({top_, ph, 0});
    top_ += ph;
    best = &shelves_.back();
  }
  x = best->x + gutter_;
  y = best->y + gutter_;
  best->x += pw;
  taken_ += static_cast<long long>(pw) * best->h;
  return true;
}

void ShelfPacker::Clear() {
  shelves_.clear();
  top_ = 0;
  taken_ = 0;
}

}  // namespace eng
