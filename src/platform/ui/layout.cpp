/*
 * Places grid children by writing their anchors, sizes and positions, and scrolls a content rect
 * by shifting its anchoredPosition. The grid works in reference units: it gathers the active
 * children, may set its own height, then positions each cell from the start corner. The scroll
 * view measures in screen pixels, where content and viewport compare directly whatever their
 * scales, and MoveBy converts back to the content's units. Drag and SetNormalizedPosition both
 * finish in Clamp, so they obey the same edge limits.
 */
#include "platform/ui/layout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/ui/ui_space.hpp"

namespace eng {

int GridLayoutGroup::columns(int childCount) const {
  switch (constraint) {
    case Constraint::FixedColumnCount: return std::max(1, constraintCount);
    case Constraint::FixedRowCount: {
      int rows = std::max(1, constraintCount);
      // Rounds up so no child is left over: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
      return std::max(1, (childCount + rows - 1) / rows);
    }
    case Constraint::Flexible: break;
  }
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return 1;
  float avail = rt->size().x - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // n columns need only n - 1 gaps, so one spacing is added before dividing: 320 available with
  // cells of 100 and spacing 10 gives 330.001 / 110, so 3 columns. The 0.001 keeps rounding error
  // from losing a column that fits exactly.
  return std::max(1, static_cast<int>(std::floor((avail + spacing.x + 0.001f) / step)));
}

float GridLayoutGroup::PreferredHeight(int childCount) const {
  int cols = columns(childCount);
  int rows = childCount == 0 ? 0 : (childCount + cols - 1) / cols;
  return padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}

void GridLayoutGroup::Apply() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  std::vector<RectTransform*> cells;
  for (auto* c : transform().children())
    if (c->gameObject()->activeSelf() && !c->gameObject()->destroying())
      if (auto* crt = c->gameObject()->GetComponent<RectTransform>()) cells.push_back(crt);
  int n = static_cast<int>(cells.size());
  if (fitHeight) {
    Rect2 p = rt->ParentRect();
    float span = (p.max.y - p.min.y) * (rt->anchorMax.y - rt->anchorMin.y);
    // sizeDelta is added to the anchor span, so the span is taken off to make the final height the
    // preferred one.
    rt->sizeDelta.y = PreferredHeight(n) - span;
  }
  int cols = columns(n);
  bool left = startCorner == Corner::UpperLeft || startCorner == Corner::LowerLeft;
  bool upper = startCorner == Corner::UpperLeft || startCorner == Corner::UpperRight;
  for (int i = 0; i < n; ++i) {
    RectTransform* c = cells[i];
    int row = i / cols, col = i % cols;
    c->SetAnchor({left ? 0.0f : 1.0f, upper ? 1.0f : 0.0f});
    c->sizeDelta = cellSize;
    float dx = (left ? padding.left : padding.right) + static_cast<float>(col) * (cellSize.x + spacing.x);
    float dy = (upper ? padding.top : padding.bottom) + static_cast<float>(row) * (cellSize.y + spacing.y);
    // anchoredPosition places the pivot, not the edge, so the pivot's share of the cell is added.
    // From the right the sign flips: dx 10, width 100 and pivot 0.25 give -(10 + 75) = -85.
    c->anchoredPosition.x = left ? dx + cellSize.x * c->pivot.x : -(dx + cellSize.x * (1 - c->pivot.x));
    c->anchoredPosition.y = upper ? -(dy + cellSize.y * (1 - c->pivot.y)) : dy + cellSize.y * c->pivot.y;
  }
}

RectTransform* ScrollRect::view() const {
  if (viewport) return viewport.get();
  return GetComponent<RectTransform>();
}

namespace {
// Pixels per reference unit in the space content's anchoredPosition lives in.
Vec2 ParentScale(const RectTransform& content) {
  // A zero scale becomes 1 so that MoveBy can divide by it.
  Vec2 s = SpaceOf(content.transform().parent()).scale;
  return {s.x == 0 ? 1 : s.x, s.y == 0 ? 1 : s.y};
}

void MoveBy(RectTransform& content, Vec2 pixels) {
  Vec2 s = ParentScale(content);
  content.anchoredPosition = content.anchoredPosition + Vec2{pixels.x / s.x, pixels.y / s.y};
}
}  // namespace

Vec2 ScrollRect::normalizedPosition() const {
  RectTransform* v = view();
  if (!content || !v) return {0, 1};
  Rect2 c = content->ScreenRect(), r = v->ScreenRect();
  float extraW = (c.max.x - c.min.x) - (r.max.x - r.min.x);
  float extraH = (c.max.y - c.min.y) - (r.max.y - r.min.y);
  // The hidden part before the viewport over the whole hidden part: content 300 tall in a view of
  // 100 with 50 hidden below gives 50 / 200 = 0.25. With nothing to scroll it reports the left and
  // top edges.
  return {extraW > 0 ? std::clamp((r.min.x - c.min.x) / extraW, 0.0f, 1.0f) : 0.0f,
          extraH > 0 ? std::clamp((r.min.y - c.min.y) / extraH, 0.0f, 1.0f) : 1.0f};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* v = view();
  if (!content || !v) return;
  Rect2 c = content->ScreenRect(), r = v->ScreenRect();
  float extraW = (c.max.x - c.min.x) - (r.max.x - r.min.x);
  float extraH = (c.max.y - c.min.y) - (r.max.y - r.min.y);
  Vec2 shift;
  // Solves normalizedPosition for the content's edge and moves by the difference. An axis that is
  // switched off or has nothing hidden stays put.
  if (horizontal && extraW > 0) shift.x = (r.min.x - std::clamp(p.x, 0.0f, 1.0f) * extraW) - c.min.x;
  if (vertical && extraH > 0) shift.y = (r.min.y - std::clamp(p.y, 0.0f, 1.0f) * extraH) - c.min.y;
  MoveBy(*content, shift);
  Clamp();
}

void ScrollRect::BeginDrag(Vec2 screen) {
  dragging_ = true;
  last_ = screen;
}

void ScrollRect::Drag(Vec2 screen) {
  if (!dragging_ || !content) return;
  Vec2 d = screen - last_;
  last_ = screen;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  if (d.x == 0 && d.y == 0) return;
  // Compared after clamping, so pushing against an edge does not notify the listeners.
  Vec2 before = normalizedPosition();
  MoveBy(*content, d);
  Clamp();
  Vec2 after = normalizedPosition();
  if (!(after == before)) onValueChanged.Invoke(after);
}

void ScrollRect::EndDrag() { dragging_ = false; }

void ScrollRect::Clamp() {
  RectTransform* v = view();
  if (!content || !v) return;
  Rect2 c = content->ScreenRect(), r = v->ScreenRect();
  Vec2 shift;
  if (vertical) {
    // Content no taller than the view is pinned to its top; taller content moves only when a gap
    // opens. With the view at 0..100 and content at -250..50, it shifts up by 50.
    if (c.max.y - c.min.y <= r.max.y - r.min.y || c.max.y < r.max.y) shift.y = r.max.y - c.max.y;
    else if (c.min.y > r.min.y) shift.y = r.min.y - c.min.y;
  }
  if (horizontal) {
    if (c.max.x - c.min.x <= r.max.x - r.min.x || c.min.x > r.min.x) shift.x = r.min.x - c.min.x;
    else if (c.max.x < r.max.x) shift.x = r.max.x - c.max.x;
  }
  // Skips tiny shifts, so rounding noise does not rewrite the position on every Update.
  if (std::abs(shift.x) > 1e-3f || std::abs(shift.y) > 1e-3f) MoveBy(*content, shift);
}

}  // namespace eng
