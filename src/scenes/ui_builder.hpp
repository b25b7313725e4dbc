#pragma once
// Small helpers the scene builders use to lay out interface elements on the
// 1080 x 1920 reference.
#include <functional>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace cascade::ui {

struct Place {
  eng::Vec2 anchor{0.5f, 0.5f};  // in the parent, 0..1
  eng::Vec2 position;            // reference units from the anchor
  eng::Vec2 size{100, 100};
};

// A screen-space canvas with a scaler matching width and height halfway.
eng::GameObject* MakeCanvas(const std::string& name, int sortingOrder);
eng::GameObject* Node(eng::GameObject* parent, const std::string& name, const Place& place);
// A node filling its parent.
eng::GameObject* Fill(eng::GameObject* parent, const std::string& name);
eng::Image& MakeImage(eng::GameObject* parent, const std::string& name, const std::string& sprite, eng::Color color,
                      const Place& place);
eng::Text& MakeText(eng::GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                    eng::Color color, const Place& place, eng::TextAnchor align = eng::TextAnchor::MiddleCenter);
// A rounded button with an icon or a caption (either may be empty).
eng::Button& MakeButton(eng::GameObject* parent, const std::string& name, eng::Color background,
                        const std::string& icon, const std::string& caption, const Place& place,
                        std::function<void()> onClick);

}  // namespace cascade::ui
