#include "platform/input/input.hpp"

#include <algorithm>

namespace eng {

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the rest stand still until moved.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  down_.clear();
  up_.clear();
  typed_.clear();

  // A touch changes phase at most once per frame, so a press and release in
  // one burst still shows as Began, then Ended the next frame.
  std::set<int> stepped;
  while (!queue_.empty()) {
    InputEvent e = queue_.front();
    if (e.type == InputEvent::KeyDown) {
      if (!held_.count(e.key)) down_.insert(e.key);
      held_.insert(e.key);
    } else if (e.type == InputEvent::KeyUp) {
      held_.erase(e.key);
      up_.insert(e.key);
    } else if (e.type == InputEvent::Text) {
      typed_.push_back(e.codepoint);
    } else {
      auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
      if (e.type == InputEvent::TouchDown) {
        if (stepped.count(e.fingerId)) break;
        if (it == touches_.end()) touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        stepped.insert(e.fingerId);
      } else if (e.type == InputEvent::TouchMove) {
        if (it != touches_.end() && it->phase != TouchPhase::Ended) {
          it->deltaPosition = it->deltaPosition + (e.position - it->position);
          it->position = e.position;
          if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
        }
      } else if (e.type == InputEvent::TouchUp) {
        if (stepped.count(e.fingerId)) break;
        if (it != touches_.end()) {
          it->deltaPosition = it->deltaPosition + (e.position - it->position);
          it->position = e.position;
          it->phase = TouchPhase::Ended;
        }
        stepped.insert(e.fingerId);
      }
      pointer_ = e.position;
    }
    queue_.pop_front();
  }
}

}  // namespace eng
