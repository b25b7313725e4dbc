/*
 * Keeps one text component showing the translation of a term. Setting the term, enabling the
 * component and the LanguageChanged event all lead to OnLocalize, which finds the target, fetches
 * the text, lets the callback rewrite it and writes it out. The subscription lasts only while the
 * component is enabled.
 */
#include "platform/i18n/localized_text.hpp"

#include <exception>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/graphic.hpp"

namespace eng {

void LocalizedText::SetTerm(const std::string& term) {
  term_ = term;
  OnLocalize();
}

// Setting one kind of target clears the other, because OnLocalize would prefer a leftover Text.
void LocalizedText::SetTarget(Text* text) {
  text_ = text;
  mesh_.reset();
}

void LocalizedText::SetTarget(TextMesh* mesh) {
  mesh_ = mesh;
  text_.reset();
}

void LocalizedText::ResolveTarget() {
  // A target already set is kept, so an explicit choice wins over the object's own components.
  if (text_ || mesh_ || !gameObject()) return;
  if (auto* t = GetComponent<Text>())
    text_ = t;
  else if (auto* m = GetComponent<TextMesh>())
    mesh_ = m;
}

void LocalizedText::OnLocalize() {
  if (term_.empty()) return;
  ResolveTarget();
  std::string out = Localization::Get().GetTranslation(term_);
  if (onModifyLocalization) {
    // A failing rewrite shows the plain translation rather than stopping the caller.
    std::string rewritten = out;
    try {
      onModifyLocalization(rewritten);
      out = std::move(rewritten);
    } catch (const std::exception& e) {
      Log::Error(Str("LocalizedText: rewriting \"", term_, "\" failed: ", e.what()));
    } catch (...) {
      Log::Error(Str("LocalizedText: rewriting \"", term_, "\" failed"));
    }
  }
  // Copied before out is moved away, and recorded even when there is no target.
  shown_ = out;
  if (auto* t = text_.get())
    t->text = std::move(out);
  else if (auto* m = mesh_.get())
    m->text = std::move(out);
}

void LocalizedText::Awake() { ResolveTarget(); }

void LocalizedText::OnEnable() {
  // Dropping any earlier subscription first keeps a repeated enable from localizing twice per
  // change.
  Localization::LanguageChanged().UnsubscribeOwner(this);
  Localization::LanguageChanged().Subscribe([this] { OnLocalize(); }, this);
  OnLocalize();  // the language may have changed while we were off
}

void LocalizedText::OnDisable() { Localization::LanguageChanged().UnsubscribeOwner(this); }

// The subscribed lambda holds this, so it must not outlive the component.
void LocalizedText::OnDestroy() { Localization::LanguageChanged().UnsubscribeOwner(this); }

}  // namespace eng
