// The engine's timed routines and delayed calls: started, stopped with their
// owners, and resumed each frame when their wait is over.
#include <algorithm>

#include "platform/core/engine.hpp"

namespace eng {

namespace {
// Float clocks drift by a few ulps over thousands of frames; a wait that is
// due within this margin counts as due.
constexpr double kClockSlack = 1e-6;
}  // namespace

void BeginWait(WaitState& w, WaitKind kind, float seconds) {
  Engine& e = Engine::Get();
  w.kind = kind;
  w.frame = e.time().frameCount;
  w.inEndPhase = e.inEndPhase();
  w.wakeTime = e.clock() + seconds;
}

// ---------------------------------------------------------------- routines

RoutineId Engine::StartRoutine(Component* owner, Routine r) {
  if (r.done()) return 0;  // finished within its synchronous part
  if (!owner || !owner->alive() || !owner->gameObject()->activeInHierarchy()) return 0;
  RoutineEntry e;
  e.id = nextRoutine_++;
  e.handle = r.release();
  e.object = owner->gameObject();
  e.objectLife = e.object->life();
  e.owner = owner;
  e.ownerLife = owner->life();
  routines_.push_back(std::move(e));
  return routines_.back().id;
}

void Engine::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r.id == id) r.dead = true;
  ReapRoutines();
}

void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& r : routines_)
    if (r.owner == owner) r.dead = true;
  ReapRoutines();
}

void Engine::KillRoutinesOf(const GameObject* go) {
  for (auto& r : routines_)
    if (r.object == go) r.dead = true;
  ReapRoutines();
}

void Engine::ReapRoutines() {
  // A routine may stop itself (or its object) while it runs: its frame is
  // freed only once no routine is executing.
  if (resuming_ > 0) return;
  for (auto& r : routines_)
    if (r.dead && r.handle) {
      r.handle.destroy();
      r.handle = nullptr;
    }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

void Engine::RunRoutines(bool endPhase) {
  // Routines started while these run wait for the next pass. Nothing leaves
  // the list before the pass ends (ReapRoutines waits while one runs, and
  // none runs between), so a place in it holds; an entry is read again after
  // each resume, as the list may have grown and moved.
  const std::size_t n = routines_.size();
  const auto frame = time_.frameCount;
  for (std::size_t i = 0; i < n; ++i) {
    auto it = routines_.begin() + static_cast<std::ptrdiff_t>(i);
    if (it->dead) continue;
    if (!it->objectLife->alive || !it->ownerLife->alive || !it->object->activeInHierarchy()) {
      it->dead = true;
      continue;
    }
    WaitState& w = it->handle.promise().wait;
    bool due = false;
    switch (w.kind) {
      case WaitKind::Seconds: due = !endPhase && frame > w.frame && clock_ + kClockSlack >= w.wakeTime; break;
      case WaitKind::NextFrame: due = !endPhase && frame > w.frame; break;
      case WaitKind::EndOfFrame: due = endPhase && (frame > w.frame || !w.inEndPhase); break;
      case WaitKind::Until: due = !endPhase && frame > w.frame && (!w.until || w.until()); break;
      case WaitKind::None: due = !endPhase; break;
    }
    if (!due) continue;
    auto handle = it->handle;
    ++resuming_;
    handle.resume();
    --resuming_;
    if (handle.done()) routines_[i].dead = true;
  }
  ReapRoutines();
}

// ---------------------------------------------------------------- delayed calls

std::uint64_t Engine::Invoke(std::function<void()> fn, float delay, const Object* owner) {
  InvokeEntry e{nextInvoke_++, nullptr, owner ? owner->life() : nullptr, "", std::move(fn), clock_ + delay, -1};
  invokes_.push_back(std::move(e));
  return invokes_.back().id;
}

void Engine::CancelInvoke(std::uint64_t id) {
  for (auto& e : invokes_)
    if (e.id == id) e.cancelled = true;
}

std::uint64_t Engine::InvokeNamed(Component* owner, const std::string& name, std::function<void()> fn, float delay,
                                  float period) {
  InvokeEntry e{nextInvoke_++, owner, owner->life(), name, std::move(fn), clock_ + delay, period};
  invokes_.push_back(std::move(e));
  return invokes_.back().id;
}

void Engine::CancelInvokeNamed(const Component* owner, const std::string* name) {
  for (auto& e : invokes_)
    if (e.owner == owner && (!name || e.name == *name)) e.cancelled = true;
}

bool Engine::IsInvokingNamed(const Component* owner, const std::string& name) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner == owner && e.name == name && (!e.ownerLife || e.ownerLife->alive)) return true;
  return false;
}

void Engine::RunInvokes() {
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n && i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled) continue;
    if (invokes_[i].ownerLife && !invokes_[i].ownerLife->alive) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (clock_ + kClockSlack < invokes_[i].due) continue;
    if (invokes_[i].period < 0)
      invokes_[i].cancelled = true;
    else
      invokes_[i].due += std::max(invokes_[i].period, 1e-4f);
    auto fn = invokes_[i].fn;  // the call may add invokes and move the list
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(Str("Delayed call failed: ", e.what()));
    }
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace eng
