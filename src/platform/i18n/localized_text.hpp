#pragma once
// Shows a term's text on a UI text or a world text mesh and follows language
// changes. The target is the one set, else the object's own Text, else its
// own TextMesh.
#include <functional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace eng {

class Text;
class TextMesh;

class LocalizedText : public Component {
 public:
  // Called with each produced text before it is shown; may rewrite it (for
  // example a "{LEVEL}" substitution). It also sees empty texts.
  std::function<void(std::string& text)> onModifyLocalization;

  // Sets the term and shows its text at once. An empty term leaves the
  // target's text as it is.
  void SetTerm(const std::string& term);
  const std::string& term() const { return term_; }
  void SetTarget(Text* text);
  void SetTarget(TextMesh* mesh);
  // Produces the term's text in the current language and writes it.
  void OnLocalize();
  // The text written last.
  const std::string& shownText() const { return shown_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ResolveTarget();
  std::string term_;
  std::string shown_;
  Ref<Text> text_;
  Ref<TextMesh> mesh_;
};

}  // namespace eng
