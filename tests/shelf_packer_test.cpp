// The web renderer's atlas places every texture it keeps with a shelf packer:
// an overlap draws one texture's texels in another, a gutter too thin bleeds
// a neighbour into a filtered edge.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/render/shelf_packer.hpp"

using namespace eng;

namespace {

struct Placed {
  int x, y, w, h;
};

TEST(ShelfPacker, PlacesStayInsideWithTheirGuttersApart) {
  constexpr int kSize = 512, kGutter = 1;
  ShelfPacker packer(kSize, kGutter);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> side(1, 90);
  std::vector<Placed> placed;
  int refused = 0;
  for (int i = 0; i < 400; ++i) {
    Placed p{0, 0, side(rng), side(rng)};
    if (!packer.Place(p.w, p.h, p.x, p.y)) {
      ++refused;
      continue;
    }
    EXPECT_GE(p.x, kGutter);
    EXPECT_GE(p.y, kGutter);
    EXPECT_LE(p.x + p.w + kGutter, kSize);
    EXPECT_LE(p.y + p.h + kGutter, kSize);
    for (const Placed& q : placed) {
      const bool apart = p.x + p.w + 2 * kGutter <= q.x || q.x + q.w + 2 * kGutter <= p.x ||
                         p.y + p.h + 2 * kGutter <= q.y || q.y + q.h + 2 * kGutter <= p.y;
      ASSERT_TRUE(apart) << p.w << "x" << p.h << " at " << p.x << "," << p.y << " meets " << q.w << "x" << q.h
                         << " at " << q.x << "," << q.y;
    }
    placed.push_back(p);
  }
  EXPECT_GT(refused, 0) << "the page never filled";
  // Most of the page is used before it refuses: shelves do not waste it.
  long long area = 0;
  for (const Placed& p : placed) area += static_cast<long long>(p.w + 2) * (p.h + 2);
  EXPECT_GT(area, kSize * kSize * 6 / 10);
}

TEST(ShelfPacker, RefusesWhatCannotFitAndPlacesAgainOnceCleared) {
  ShelfPacker packer(64, 1);
  int x = 0, y = 0;
  EXPECT_FALSE(packer.Place(63, 10, x, y)) << "wider than the page with its gutters";
  EXPECT_FALSE(packer.Place(0, 10, x, y));
  ASSERT_TRUE(packer.Place(62, 62, x, y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_FALSE(packer.Place(1, 1, x, y)) << "the page is full";
  packer.Clear();
  EXPECT_EQ(packer.taken(), 0);
  EXPECT_TRUE(packer.Place(10, 10, x, y));
}

}  // namespace
