#include "scenes/ui_builder.hpp"

namespace cascade::ui {

eng::GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
  auto* go = eng::engine().CreateObject(name);
  go->AddComponent<eng::Canvas>().sortingOrder = sortingOrder;
  auto& scaler = go->AddComponent<eng::CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  return go;
}

eng::GameObject* Node(eng::GameObject* parent, const std::string& name, const Place& place) {
  auto* go = eng::engine().CreateObject(name, parent ? &parent->transform() : nullptr);
  auto& rt = go->AddComponent<eng::RectTransform>();
  rt.SetAnchor(place.anchor);
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = place.position;
  rt.sizeDelta = place.size;
  return go;
}

eng::GameObject* Fill(eng::GameObject* parent, const std::string& name) {
  auto* go = eng::engine().CreateObject(name, parent ? &parent->transform() : nullptr);
  go->AddComponent<eng::RectTransform>().SetStretch();
  return go;
}

eng::Image& MakeImage(eng::GameObject* parent, const std::string& name, const std::string& sprite, eng::Color color,
                      const Place& place) {
  auto& img = Node(parent, name, place)->AddComponent<eng::Image>();
  img.sprite = sprite;
  img.color = color;
  return img;
}

eng::Text& MakeText(eng::GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                    eng::Color color, const Place& place, eng::TextAnchor align) {
  auto& t = Node(parent, name, place)->AddComponent<eng::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

eng::Button& MakeButton(eng::GameObject* parent, const std::string& name, eng::Color background,
                        const std::string& icon, const std::string& caption, const Place& place,
                        std::function<void()> onClick) {
  auto* go = Node(parent, name, place);
  auto& bg = go->AddComponent<eng::Image>();
  bg.sprite = "rounded";
  bg.color = background;
  auto& button = go->AddComponent<eng::Button>();
  if (onClick) button.onClick.Subscribe(std::move(onClick), &button);
  float side = std::min(place.size.x, place.size.y);
  if (!icon.empty()) {
    float x = caption.empty() ? 0 : -place.size.x / 2 + side * 0.55f;
    MakeImage(go, "Icon", icon, eng::Color::White(), {{0.5f, 0.5f}, {x, 0}, {side * 0.56f, side * 0.56f}}).raycastTarget =
        false;
  }
  if (!caption.empty()) {
    float shift = icon.empty() ? 0 : side * 0.3f;
    MakeText(go, "Caption", caption, side * 0.38f, eng::Color::White(),
             {{0.5f, 0.5f}, {shift, 0}, {place.size.x - shift * 2, place.size.y}});
  }
  return button;
}

}  // namespace cascade::ui
