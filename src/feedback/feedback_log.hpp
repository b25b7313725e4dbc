#pragma once
// What the sound system and the vibration manager played, by event, for the
// driver's state and the tests; and the quiet scope for rebuilding a board.
#include <string>
#include <utility>
#include <vector>

namespace cascade {

struct FeedbackNote {
  std::string event;  // the operation that asked: "NoMerge", "VibrateMerge", ...
  std::string name;   // the clip, or the haptic kind
};

// The notes since they were last taken. A run that never takes them keeps
// the newest, so a long autoplay does not grow it.
class FeedbackJournal {
 public:
  void Add(std::string event, std::string name) {
    if (notes_.size() >= kMax) notes_.erase(notes_.begin(), notes_.begin() + kMax / 2);
    notes_.push_back({std::move(event), std::move(name)});
  }
  const std::vector<FeedbackNote>& notes() const { return notes_; }
  std::vector<FeedbackNote> Take() { return std::exchange(notes_, {}); }

 private:
  static constexpr std::size_t kMax = 512;
  std::vector<FeedbackNote> notes_;
};

// While one lives the board's own sounds and pulses (placing, merging,
// glowing, flipping) stay silent. Rebuilding a board (a saved game, an undo)
// places every card again; that is no series of moves, and 26 placements at
// once would sound as one loud crack. What the board then is (a dead end)
// is still heard.
class QuietPlacements {
 public:
  QuietPlacements() { ++depth_; }
  ~QuietPlacements() { --depth_; }
  QuietPlacements(const QuietPlacements&) = delete;
  QuietPlacements& operator=(const QuietPlacements&) = delete;
  static bool active() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

}  // namespace cascade
