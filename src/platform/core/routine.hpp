#pragma once
// Timed routines as C++20 coroutines. A routine runs synchronously up to its
// first wait; the engine resumes it afterwards. It belongs to the object of
// the component that started it and ends when that object is destroyed or
// deactivated (or the component destroyed).
//
// Write routines as member functions or free functions taking arguments by
// value; a capturing lambda dies before the routine resumes.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace eng {

struct Seconds {
  float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
  std::function<bool()> done;
};

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double wakeTime = 0;
  std::uint64_t frame = 0;  // frame in which the wait began
  bool inEndPhase = false;  // began during the end-of-frame phase
  std::function<bool()> until;
};

// Fills in a wait from the engine clock; defined in engine.cpp.
void BeginWait(WaitState& w, WaitKind kind, float seconds);

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    template <class W>
    struct Awaiter {
      promise_type* p;
      WaitKind kind;
      float seconds;
      std::function<bool()> until;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) {
        BeginWait(p->wait, kind, seconds);
        p->wait.until = std::move(until);
      }
      void await_resume() const noexcept {}
    };
    Awaiter<Seconds> await_transform(Seconds s) { return {this, WaitKind::Seconds, s.seconds, {}}; }
    Awaiter<NextFrame> await_transform(NextFrame) { return {this, WaitKind::NextFrame, 0, {}}; }
    Awaiter<EndOfFrame> await_transform(EndOfFrame) { return {this, WaitKind::EndOfFrame, 0, {}}; }
    Awaiter<WaitUntil> await_transform(WaitUntil w) { return {this, WaitKind::Until, 0, std::move(w.done)}; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool done() const { return !h_ || h_.done(); }
  Handle release() {
    auto h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  Handle h_{};
};

using RoutineId = std::uint64_t;

}  // namespace eng
