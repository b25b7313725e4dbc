#pragma once
// Marks an interface element as part of the theme's background or foreground
// layer. Elements made at run time register themselves (dynamicUI); elements a
// scene builder makes are put in the selector's lists with Themed().
#include "platform/core/component.hpp"

namespace eng {
class Text;
class Image;
class SpriteRenderer;
class TextMesh;
}  // namespace eng

namespace cascade {

class UIModule : public eng::Component {
 public:
  enum class Type : int { foreground = 0, background = 1 };
  enum class ComponentType : int { text = 0, image = 1, spriteRenderer = 2, meshText = 3, richText = 4, richTextUI = 5 };

  Type type = Type::foreground;
  ComponentType componentType = ComponentType::text;
  bool dynamicUI = false;

  void Start() override;
  void OnDestroy() override;

  void AddToThemeSelector();
  void RemoveFromThemeSelector();

  // The element of kind T on this module's own object.
  template <class T>
  T* Get() const {
    return GetComponent<T>();
  }
};

// For scene builders: tags the element with a module of the right kind and
// lists it with the scene's theme selector, so the first SetTheme already
// paints it, shown or hidden. A canvas text with richText counts as rich text.
eng::Text& Themed(eng::Text& element, UIModule::Type layer);
eng::Image& Themed(eng::Image& element, UIModule::Type layer);
eng::SpriteRenderer& Themed(eng::SpriteRenderer& element, UIModule::Type layer);
eng::TextMesh& Themed(eng::TextMesh& element, UIModule::Type layer);

template <class T>
T& ThemeFG(T& element) {
  return Themed(element, UIModule::Type::foreground);
}
template <class T>
T& ThemeBG(T& element) {
  return Themed(element, UIModule::Type::background);
}

}  // namespace cascade
