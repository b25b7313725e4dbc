#pragma once
// Places rects on a square page in shelves: rows as tall as the first entry
// put on them, filled left to right. Nothing is freed one by one; a page is
// emptied whole, which suits a texture cache whose entries mostly live as
// long as a scene.
#include <vector>

namespace eng {

class ShelfPacker {
 public:
  // gutter: free texels kept round every entry (a filter reads one past it).
  explicit ShelfPacker(int size = 0, int gutter = 1) : size_(size), gutter_(gutter) {}

  // The top left of a w x h place, its gutter inside the page; false when it
  // does not fit in what is left.
  bool Place(int w, int h, int& x, int& y);
  void Clear();
  int size() const { return size_; }
  // Texels taken, gutters and shelves' unused height included.
  long long taken() const { return taken_; }

 private:
  struct Shelf {
    int y, h, x;
  };
  std::vector<Shelf> shelves_;
  int size_, gutter_;
  int top_ = 0;  // the first row no shelf has
  long long taken_ = 0;
};

}  // namespace eng
