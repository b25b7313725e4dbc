#pragma once
// Routes the first touch to the canvas: hit-tests raycast graphics top-most
// first (canvas sortingOrder, then later siblings and deeper children), presses
// the nearest Selectable above the hit, clicks it when the touch ends over the
// same control, and hands drags to sliders and scroll views.
//
// Keys: arrows (the d-pad) move a visible focus between the controls a touch
// could reach, Return (pad A) clicks it. A scene that plays the keys itself
// lends them for as long as its test holds (the board while it takes input).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace eng {

class Graphic;
class Selectable;
class ScrollRect;
class InputField;

class EventSystem : public Component {
 public:
  float dragThreshold = 10;  // reference units before a drag becomes a scroll

  // The last enabled one; null when none.
  static EventSystem* current();

  // True while the current touch began over a raycast target (including the
  // frame it ends). Safe to call from any Update: the touch is routed at most
  // once per frame, on first need.
  bool IsPointerOverUI();

  // The top-most raycast graphic at a screen point, honouring CanvasGroups and
  // masks; null when none.
  Graphic* Raycast(Vec2 screen) const;

  Selectable* pressed() const { return pressed_.get(); }

  // The arrows and Return go to owner while wants() holds and owner lives.
  void LendKeys(Component* owner, std::function<bool()> wants);
  bool KeysLent() const;
  // The control the focus shows on; null when none shows.
  Selectable* focused() const { return focus_.get(); }
  // Whether a tap at sel's centre would reach it (shown, interactable, uncovered).
  bool Reachable(const Selectable* sel) const;
  // Clicks sel as a tap at its centre would; false (and nothing) when a tap
  // would not reach it.
  bool Press(Selectable* sel);
  // The same press made in this system's next update, where a touch's or a
  // key's click lands within its frame (a replay repeats one there).
  void PressInNextUpdate(Selectable* sel);
  // The back key with something open: presses the reachable control marked
  // back on the top-most canvas. False, and nothing, when there is none.
  bool Back();
  // A focus over the game world (the board's chosen column), screen pixels;
  // shown only while the keys are lent.
  void SetWorldFocus(std::optional<Rect2> screen) { worldFocus_ = screen; }
  // Where the focus ring goes this frame, screen pixels; none when hidden.
  std::optional<Rect2> FocusRect() const;
  // Told of every control clicked, by a touch or a key, just before it acts (a replay
  // recorder listens); empty by default.
  static inline std::function<void(Selectable&)> onClicked;
  InputField* focusedInput() const { return focused_.get(); }

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class InputField;
  void Process();
  void Release(bool click, Vec2 pos);
  void Reset();
  void Navigate();
  Selectable* Next(Vec2 dir) const;
  // The reachable control with that mark on the top-most canvas; null for none.
  Selectable* TopMarked(bool Selectable::*mark) const;
  // Tab: the next reachable control of the top-most canvas in reading order.
  Selectable* Tabbed() const;

  // What a tap could hit, bottom first, as walked once within a frame while
  // the object set holds; a control this system calls may move things, so
  // each call forgets it. Outside a frame every ask walks afresh.
  struct Target {
    Graphic* graphic;
    Rect2 rect;
    bool clipped;
    Rect2 clip;
  };
  const std::vector<Target>& Targets() const;
  void ForgetTargets() const { targetsAt_.reset(); }
  mutable std::vector<Target> targets_;
  mutable std::optional<std::pair<std::uint64_t, std::uint64_t>> targetsAt_;  // frame, object generation

  std::uint64_t processedFrame_ = ~0ull;
  bool tracking_ = false;
  int finger_ = 0;
  bool overUI_ = false;
  Vec2 start_;
  float pixelThreshold_ = 10;
  Ref<Selectable> pressed_;
  Ref<ScrollRect> scroll_;
  bool scrolling_ = false;
  Ref<InputField> focused_;

  Ref<Selectable> pendingPress_;
  Ref<Selectable> focus_;
  Ref<Selectable> lastDefault_;  // the default focus last given, so it is given once
  Ref<Component> keysOwner_;
  std::function<bool()> keysWanted_;
  std::optional<Rect2> worldFocus_;
  bool wasTyping_ = false;
};

}  // namespace eng
