// What a frame redraws over the last one: every part whose pixels may change,
// and no more than a few rects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/damage.hpp"

using eng::IRect;

namespace {

constexpr float kH = 100;

eng::DrawItem Box(const std::string& name, float x0, float y0, float x1, float y1) {
  eng::DrawItem d;
  d.object = name;
  d.sprite = "white";
  d.screen = {{x0, y0}, {x1, y1}};
  return d;
}

eng::FrameRecord Frame(std::vector<eng::DrawItem> items) {
  eng::FrameRecord f;
  f.screenSize = {200, kH};
  f.items = std::move(items);
  return f;
}

eng::Damage Between(const eng::FrameRecord& last, const eng::FrameRecord& next) {
  std::vector<IRect> lastBounds, nextBounds;
  for (const eng::DrawItem& d : last.items) lastBounds.push_back(eng::ItemBounds(d, kH));
  return eng::FindDamage(last, lastBounds, {}, next, {},
                         [&](std::size_t j) { return eng::ItemBounds(next.items[j], kH); }, nextBounds);
}

bool Covers(const eng::Damage& d, IRect r) {
  if (d.full) return true;
  // Every pixel of r lies in some rect (rects may split it).
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      bool in = false;
      for (const IRect& q : d.rects) in = in || (x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1);
      if (!in) return false;
    }
  return true;
}

}  // namespace

TEST(RenderDamage, ChangedItemsAreRedrawnWhereTheyWereAndWhereTheyAre) {
  const eng::DrawItem a = Box("a", 10, 10, 20, 20), b = Box("b", 100, 60, 120, 80), c = Box("c", 150, 10, 160, 20);
  eng::DrawItem bMoved = b;
  bMoved.screen = {{110, 60}, {130, 80}};
  eng::DrawItem bTinted = b;
  bTinted.color = {1, 0, 0, 1};
  // y down on the output: screen y 60..80 is rows 20..40.
  const IRect bRows{100, 20, 120, 40}, bMovedRows{110, 20, 130, 40};
  const IRect aRows{10, 80, 20, 90}, cRows{150, 80, 160, 90};
  struct Case {
    const char* what;
    eng::FrameRecord next;
    std::vector<IRect> redrawn;
    std::vector<IRect> kept;  // must not be redrawn
  };
  const eng::FrameRecord last = Frame({a, b, c});
  const std::vector<Case> cases{
      {"unchanged", Frame({a, b, c}), {}, {aRows, bRows, cRows}},
      {"moved", Frame({a, bMoved, c}), {bRows, bMovedRows}, {aRows, cRows}},
      {"tinted", Frame({a, bTinted, c}), {bRows}, {aRows, cRows}},
      {"removed", Frame({a, c}), {bRows}, {aRows, cRows}},
      {"inserted", Frame({a, Box("new", 60, 60, 70, 70), b, c}), {{60, 30, 70, 40}}, {aRows, bRows, cRows}},
      // a drawn over c now, not under it: both redrawn.
      {"reordered", Frame({b, c, a}), {aRows}, {bRows}},
  };
  for (const Case& k : cases) {
    const eng::Damage d = Between(last, k.next);
    EXPECT_FALSE(d.full) << k.what;
    for (const IRect& r : k.redrawn) EXPECT_TRUE(Covers(d, r)) << k.what;
    for (const IRect& r : k.kept)
      for (const IRect& q : d.rects) EXPECT_TRUE((q & r).empty()) << k.what;
    if (k.redrawn.empty()) {
      EXPECT_TRUE(d.rects.empty()) << k.what;
    }
  }
}

TEST(RenderDamage, ABackgroundOrSizeChangeOrAChangeOverMostOfTheScreenRedrawsItWhole) {
  const eng::FrameRecord last = Frame({Box("a", 10, 10, 20, 20)});
  eng::FrameRecord background = last;
  background.background = {1, 1, 1, 1};
  eng::FrameRecord bigger = last;
  bigger.screenSize = {400, kH};
  const eng::FrameRecord covering = Frame({Box("a", 10, 10, 20, 20), Box("dim", 0, 0, 200, kH)});
  for (const eng::FrameRecord* next : std::vector<const eng::FrameRecord*>{&background, &bigger, &covering})
    EXPECT_TRUE(Between(last, *next).full);
}

TEST(RenderDamage, AScatteredBurstBecomesAFewRectsAroundIt) {
  // Forty small particles moving in two clusters far apart.
  std::vector<eng::DrawItem> before, after;
  for (int i = 0; i < 40; ++i) {
    const float x = (i < 20 ? 10.0f : 150.0f) + static_cast<float>(i % 5) * 6, y = 10.0f + static_cast<float>(i / 5 % 4) * 6;
    before.push_back(Box("p", x, y, x + 4, y + 4));
    after.push_back(Box("p", x + 2, y + 1, x + 6, y + 5));
  }
  const eng::Damage d = Between(Frame(before), Frame(after));
  ASSERT_FALSE(d.full);
  EXPECT_LE(d.rects.size(), eng::kMaxDamageRects);
  // The two clusters stay apart: the empty middle of the screen is not redrawn.
  for (const IRect& q : d.rects) EXPECT_TRUE((q & IRect{70, 0, 140, static_cast<int>(kH)}).empty());
  for (const eng::DrawItem& p : after)
    EXPECT_TRUE(Covers(d, eng::ItemBounds(p, kH)));
}

TEST(RenderDamage, AnEqualItemDrawnAnotherWayIsRedrawn) {
  // b drawn in parts last frame and as one composed copy now: its pixels may
  // differ though the list says the same.
  const eng::FrameRecord f = Frame({Box("a", 10, 10, 20, 20), Box("b", 100, 60, 120, 80)});
  std::vector<IRect> lastBounds, nextBounds;
  for (const eng::DrawItem& d : f.items) lastBounds.push_back(eng::ItemBounds(d, kH));
  const auto bounds = [&](std::size_t j) { return eng::ItemBounds(f.items[j], kH); };
  const eng::Damage d = eng::FindDamage(f, lastBounds, {0, 0}, f, {0, 7}, bounds, nextBounds);
  EXPECT_TRUE(Covers(d, {100, 20, 120, 40}));
  for (const IRect& q : d.rects) EXPECT_TRUE((q & IRect{10, 80, 20, 90}).empty());
}

// What is left of a copy under later opaque rects: the exact uncovered pixels
// while the pieces fit, and never a pixel cut that was not covered.
TEST(RenderDamage, PartsKeepExactlyWhatLaterOpaqueRectsLeaveUncovered) {
  struct Case {
    const char* what;
    IRect whole;
    std::vector<IRect> over;
    int parts;  // expected count
  };
  const std::vector<Case> cases{
      {"a box in the middle leaves a frame", {0, 0, 100, 100}, {{20, 20, 80, 80}}, 4},
      {"a band across leaves two", {0, 0, 100, 100}, {{-5, 40, 105, 60}}, 2},
      {"covered whole", {0, 0, 100, 100}, {{0, 0, 50, 100}, {50, 0, 100, 100}}, 0},
      {"outside cuts nothing", {0, 0, 100, 100}, {{200, 200, 300, 300}}, 1},
      {"more holes than pieces fit", {0, 0, 100, 100},
       {{5, 5, 10, 10}, {20, 20, 25, 25}, {40, 40, 45, 45}, {60, 60, 65, 65}, {80, 80, 85, 85}}, -1},
  };
  for (const Case& c : cases) {
    eng::Parts p(c.whole);
    for (const IRect& o : c.over) p.Cut(o);
    if (c.parts >= 0) {
      EXPECT_EQ(p.n, c.parts) << c.what;
    }
    EXPECT_LE(p.n, eng::Parts::kMax) << c.what;
    // Each pixel: drawn once when uncovered; when covered, drawn at most once.
    for (int y = c.whole.y0 - 1; y <= c.whole.y1; ++y)
      for (int x = c.whole.x0 - 1; x <= c.whole.x1; ++x) {
        int in = 0;
        for (int k = 0; k < p.n; ++k) in += x >= p.r[k].x0 && x < p.r[k].x1 && y >= p.r[k].y0 && y < p.r[k].y1;
        const bool inside = x >= c.whole.x0 && x < c.whole.x1 && y >= c.whole.y0 && y < c.whole.y1;
        bool covered = false;
        for (const IRect& o : c.over) covered |= x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1;
        ASSERT_LE(in, 1) << c.what << " at " << x << "," << y;
        if (!inside) {
          ASSERT_EQ(in, 0) << c.what << " outside " << x << "," << y;
        } else if (!covered) {
          ASSERT_EQ(in, 1) << c.what << " lost " << x << "," << y;
        }
      }
  }
}
