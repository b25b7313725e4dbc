#pragma once
// Layout: a grid that places its children, and a scroll view.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/rect_transform.hpp"

namespace eng {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Places active children that have a RectTransform into cells, row by row from
// the start corner. It sets their anchors to that corner and their sizeDelta to
// cellSize, and keeps their pivots. Runs every Update and before each canvas
// walk, so children added this frame are placed before drawing.
class GridLayoutGroup : public Component {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };

  Vec2 cellSize{100, 100};
  Vec2 spacing;
  RectOffset padding;
  Constraint constraint = Constraint::Flexible;  // Flexible: as many columns as fit the width
  int constraintCount = 2;
  Corner startCorner = Corner::UpperLeft;
  bool fitHeight = false;  // set own height to the rows' total (for scroll content)

  void Apply();
  int columns(int childCount) const;
  // Height the rows need, reference units.
  float PreferredHeight(int childCount) const;
  void Update() override { Apply(); }
};

// Drag to scroll the content inside the viewport, clamped to its edges (no
// elastic, no inertia). A drag that starts on a button inside becomes a scroll
// once it moves past the EventSystem's threshold, and the button does not
// click. Give the viewport a RectMask2D to clip the content.
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // defaults to this object's RectTransform
  bool horizontal = false;
  bool vertical = true;
  Event<Vec2> onValueChanged;  // normalized position

  // x 0 = left edge shown, y 1 = top edge shown (as in most scroll views).
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  bool dragging() const { return dragging_; }

  // From the EventSystem; screen pixels.
  void BeginDrag(Vec2 screen);
  void Drag(Vec2 screen);
  void EndDrag();
  // Keeps the content covering the viewport (or at its top/left when smaller).
  void Clamp();
  void Update() override { Clamp(); }

 private:
  RectTransform* view() const;
  bool dragging_ = false;
  Vec2 last_;
};

}  // namespace eng
