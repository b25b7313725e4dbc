/*
 * Each control's Update sets its tint and then copies its state onto the graphics it drives, so
 * fields written directly show up at the next update. SetIsOn, SetValue and typing report a change
 * through onValueChanged, while the WithoutNotify setters stay silent. Input fields share the
 * current EventSystem's focus slot, and taking it ends the edit of the field that held it.
 */
#include "platform/ui/controls.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/ui/event_system.hpp"

namespace eng {

bool Selectable::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  // Asked every frame by every control: no list is made.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->alive() && g->enabled() && !g->interactable)
        return false;
  return true;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::Update() { ApplyTint(); }

void Selectable::ApplyTint() {
  if (!targetGraphic) return;
  // Disabled wins over pressed, so a control disabled while held shows disabledColor.
  targetGraphic->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

// Toggle

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  if (graphic && graphic->enabled() != on) graphic->SetEnabled(on);
}

void Toggle::SetIsOn(bool on) {
  // Compared first, because the next call overwrites isOn.
  bool changed = on != isOn;
  SetIsOnWithoutNotify(on);
  if (changed) onValueChanged.Invoke(isOn);
}

void Toggle::Update() {
  Selectable::Update();
  SetIsOnWithoutNotify(isOn);  // isOn may have been written directly
}

// Slider

float Slider::Clamped(float v) const {
  // Limits may be reversed, but std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamped(v);
  SyncVisuals();
}

void Slider::SetValue(float v) {
  float nv = Clamped(v);
  // Compared after clamping, so dragging on past an end does not notify again.
  if (nv == value_) return;
  value_ = nv;
  SyncVisuals();
  onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Reversed limits work too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetFromScreen(Vec2 screen) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Rect2 r = rt->ScreenRect();
  float w = r.max.x - r.min.x;
  if (w <= 0) return;
  // With a rect from x 100 to 300, a touch at 150 gives 0.25, which is 2 on a slider from 0 to 8.
  SetNormalizedValue(std::clamp((screen.x - r.min.x) / w, 0.0f, 1.0f));
}

void Slider::SyncVisuals() {
  float t = normalizedValue();
  if (fillRect) fillRect->anchorMax.x = t;
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::Update() {
  Selectable::Update();
  SetValueWithoutNotify(value_);  // limits may have changed
}

// InputField

void InputField::ActivateInputField() {
  if (focused_) return;
  EventSystem* es = EventSystem::current();
  if (es && es->focused_ && es->focused_.get() != this) es->focused_->DeactivateInputField();
  focused_ = true;
  if (es) es->focused_ = this;
  Sync();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is given up before onEndEdit runs, so a listener that calls this again returns at once.
  focused_ = false;
  if (EventSystem* es = EventSystem::current(); es && es->focused_.get() == this) es->focused_.reset();
  Sync();
  onEndEdit.Invoke(text);
}

void InputField::Update() {
  Selectable::Update();
  if (focused_) {
    Input& in = Engine::Get().input();
    bool changed = false;
    for (std::uint32_t cp : in.typed()) {
      if (cp < 0x20 || cp == 0x7F) continue;
      if (characterLimit > 0 && Utf8Length(text) >= characterLimit) break;
      AppendUtf8(text, cp);
      changed = true;
    }
    if (in.GetKeyDown(Key::Backspace) && PopUtf8(text)) changed = true;
    // One call per frame, however many codepoints arrived.
    if (changed) onValueChanged.Invoke(text);
    if (in.GetKeyDown(Key::Return)) DeactivateInputField();
  }
  Sync();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::Sync() {
  if (textComponent) {
    std::string shown = text;
    // The caret shows for the first half of each second and goes into the copy, never into text.
    if (focused_ && showCaret && std::fmod(Engine::Get().time().unscaledTime, 1.0f) < 0.5f) shown += '|';
    textComponent->text = shown;
  }
  if (placeholder && placeholder->enabled() != text.empty()) placeholder->SetEnabled(text.empty());
}

}  // namespace eng
