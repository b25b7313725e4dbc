#pragma once
// Touch controls. The EventSystem presses, drags, releases and clicks them;
// each keeps its target graphic's tint in step with its state.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"

namespace eng {

class EventSystem;

class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to the Graphic on this object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // For keys and pads: the control that has the focus when what holds it
  // opens, and the one the back key (Escape, pad B) presses while it shows.
  bool focusFirst = false;
  bool back = false;

  // Own flag, active and enabled, and no CanvasGroup above says otherwise.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }

  void Awake() override;
  void Update() override;  // tint

  // From the EventSystem; screen pixels.
  virtual void OnPointerDown(Vec2 /*screen*/) {}
  virtual void OnDrag(Vec2 /*screen*/) {}
  virtual void OnPointerUp(Vec2 /*screen*/) {}
  virtual void OnClick() {}

 protected:
  void ApplyTint();

 private:
  friend class EventSystem;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  Event<> onClick;
  void OnClick() override { onClick.Invoke(); }
};

class Toggle : public Selectable {
 public:
  bool isOn = false;
  Event<bool> onValueChanged;
  Ref<Graphic> graphic;  // the checkmark: enabled while on

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnClick() override { SetIsOn(!isOn); }
  void Update() override;
};

// Left to right. Pressing or dragging sets the value from the touch x across
// the slider's own rect.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;
  Ref<RectTransform> fillRect;    // anchorMax.x follows the value
  Ref<RectTransform> handleRect;  // anchors.x follow the value

  float value() const { return value_; }
  void SetValue(float v);  // clamped, rounded when wholeNumbers; notifies on change
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  void OnPointerDown(Vec2 screen) override { SetFromScreen(screen); }
  void OnDrag(Vec2 screen) override { SetFromScreen(screen); }
  void Update() override;

 private:
  float Clamped(float v) const;
  void SetFromScreen(Vec2 screen);
  void SyncVisuals();
  float value_ = 0;
};

// A tap focuses it; while focused, typed codepoints append (UTF-8), Backspace
// removes the last codepoint and Return ends the edit. A press anywhere else
// also ends the edit.
class InputField : public Selectable {
 public:
  std::string text;
  int characterLimit = 0;  // codepoints; 0 = no limit
  Ref<Text> textComponent; // shows text (and a caret while focused)
  Ref<Graphic> placeholder;  // enabled while text is empty
  bool showCaret = true;
  Event<std::string> onValueChanged;  // user edits only
  Event<std::string> onEndEdit;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();  // ends the edit when focused

  void OnClick() override { ActivateInputField(); }
  void Update() override;
  void OnDisable() override;

 private:
  void Sync();
  bool focused_ = false;
};

}  // namespace eng
