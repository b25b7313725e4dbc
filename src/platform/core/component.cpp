/*
 * Forwards a component's timing and enabling requests to the one Engine, passing itself as the
 * owner so that the engine can end its routines and delayed calls with it. These calls throw when
 * no Engine exists.
 */
#include "platform/core/component.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace eng {

Transform& Component::transform() const { return go_->transform(); }

void Component::SetEnabled(bool on) {
  // SetComponentEnabled does not compare states, so without this a repeated call would run
  // OnEnable or OnDisable again.
  if (on == enabled_) return;
  Engine::Get().SetComponentEnabled(this, on);
}

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy(); }

RoutineId Component::StartRoutine(Routine r) { return Engine::Get().StartRoutine(this, std::move(r)); }
void Component::StopRoutine(RoutineId id) { Engine::Get().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Get().StopRoutinesOf(this); }

void Component::Invoke(const std::string& name, std::function<void()> fn, float delay) {
  // A negative period marks a one-shot: RunInvokes cancels the entry as it comes due.
  Engine::Get().InvokeNamed(this, name, std::move(fn), delay, -1);
}
void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, float delay, float period) {
  Engine::Get().InvokeNamed(this, name, std::move(fn), delay, period);
}
void Component::CancelInvoke(const std::string& name) { Engine::Get().CancelInvokeNamed(this, &name); }
// A null name matches each of this component's delayed calls.
void Component::CancelInvoke() { Engine::Get().CancelInvokeNamed(this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return Engine::Get().IsInvokingNamed(this, name); }

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown only to learn its type; swallowing it here keeps it from leaving resume() in
    // RunRoutines.
    throw;
  } catch (const std::exception& e) {
    Log::Error(Str("Routine failed: ", e.what()));
  } catch (...) {
    Log::Error("Routine failed");
  }
}

}  // namespace eng
