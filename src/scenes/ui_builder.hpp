#pragma once
// Interface elements on the 1080 x 1920 reference: small makers, and the node
// reader that builds a screen from scene data so that builders only wire the
// nodes they need by name.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefab.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scene_data.hpp"

namespace eng {
class LocalizedText;
}

namespace cascade::ui {

class Nodes;

struct Place {
  eng::Vec2 anchor{0.5f, 0.5f};  // in the parent, 0..1
  eng::Vec2 position;            // reference units from the anchor
  eng::Vec2 size{100, 100};
};
SCENE_DATA_STRUCT(Place, anchor, position, size)

// A screen-space canvas with a scaler matching width and height halfway.
eng::GameObject* MakeCanvas(const std::string& name, int sortingOrder);
// The same from data: "name", "sortingOrder", "matchWidthOrHeight" and "expand".
eng::GameObject* MakeCanvas(const SceneData& data);
eng::GameObject* Node(eng::GameObject* parent, const std::string& name, const Place& place);
// A node filling its parent.
eng::GameObject* Fill(eng::GameObject* parent, const std::string& name);
eng::Image& MakeImage(eng::GameObject* parent, const std::string& name, const std::string& sprite, eng::Color color,
                      const Place& place);
eng::Text& MakeText(eng::GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                    eng::Color color, const Place& place, eng::TextAnchor align = eng::TextAnchor::MiddleCenter);
// A rounded button with an icon or a caption (either may be empty). The
// caption shrinks to fit its button: translations run longer than English.
eng::Button& MakeButton(eng::GameObject* parent, const std::string& name, eng::Color background,
                        const std::string& icon, const std::string& caption, const Place& place,
                        std::function<void()> onClick);

// Texts side by side that shrink to fit take one size, the smallest any of
// them needs (host carries the measuring component). Names are nodes of texts
// or of buttons, whose captions count.
void ShareTextSize(eng::GameObject& host, Nodes& nodes, const std::vector<std::string>& names);

// Shows a term on the text; upper: in capitals, whatever the language.
eng::LocalizedText& Localize(eng::Text& text, const std::string& term, bool upper = false);
// Runs fn on each produced text before the rewrites it already has (a
// placeholder filled before the capitals), and shows the text again.
void Rewrite(eng::LocalizedText& text, std::function<void(std::string&)> fn);
// Capitals of UTF-8 text: ASCII, Latin-1 and Latin Extended-A letters (the
// shipped languages); everything else as it is.
std::string UpperCase(std::string_view text);

// An image made with a template: it takes the theme's foreground when it first
// shows, and every theme after.
eng::Image& FollowTheme(eng::Image& image);

// A rounded rectangle with a fixed corner radius at any size, built from
// overlapping opaque pieces. The main image is the middle column; colour it and
// the rest follows.
eng::Image& RoundedBox(eng::GameObject* parent, const std::string& name, const Place& place, float radius,
                       eng::Color color);
// Makes the box show another image's colour times tint.
void Shade(eng::Image& box, eng::Image& source, eng::Color tint);

// A progress bar that takes no touches: a slider on go with a fill image.
struct Progress {
  eng::Slider& slider;
  eng::Image& fill;
};
Progress MakeProgress(eng::GameObject* go, const std::string& fillSprite);

// A grid of cells that scrolls up and down inside view: its content node
// (named name) spans the view's width and starts as tall as the view.
struct GridLayout {
  eng::Vec2 cellSize{270, 270};
  eng::Vec2 spacing{45, 45};
  std::array<float, 4> padding{22, 22, 34, 34};  // left, right, top, bottom
  int columns = 3;
};
SCENE_DATA_STRUCT(GridLayout, cellSize, spacing, padding, columns)
struct ScrollGrid {
  eng::RectTransform& content;
  eng::GridLayoutGroup& grid;
};
ScrollGrid MakeScrollGrid(eng::GameObject& view, const std::string& name, const GridLayout& layout);

// The nodes one piece of scene data built, by name (the first of a name wins).
class Nodes {
 public:
  void Add(eng::GameObject* go);
  eng::GameObject* Find(const std::string& name) const;
  // The named node. A missing one is an error in the data: it logs and stands
  // in as an inactive empty object, so the wiring goes on.
  eng::GameObject& Object(const std::string& name);
  // The named node's component T (added, with an error, if the node lacks it).
  template <class T>
  T& Get(const std::string& name) {
    eng::GameObject& go = Object(name);
    if (T* c = go.GetComponent<T>()) return *c;
    eng::Log::Error("Scene data: node " + name + " lacks a part the screen needs");
    return go.AddComponent<T>();
  }
  eng::Button& OnClick(const std::string& name, std::function<void()> onClick);

 private:
  std::unordered_map<std::string, eng::GameObject*> byName_;
};

// A list of items in a scrolling grid, on the nodes <prefix>Panel (which
// takes the Panel), <prefix>UnlockText (its counter) and <prefix>Scroll (the
// view); the content is made as <prefix>Content.
template <class Panel>
Panel& MakeGridPanel(Nodes& nodes, const std::string& prefix, const GridLayout& layout, eng::PrefabRef item) {
  auto& panel = nodes.Object(prefix + "Panel").AddComponent<Panel>();
  panel.UnlockText = &nodes.Get<eng::Text>(prefix + "UnlockText");
  auto grid = MakeScrollGrid(nodes.Object(prefix + "Scroll"), prefix + "Content", layout);
  panel.Content = &grid.content;
  panel.ItemGrid = &grid.grid;
  panel.ItemTemplate = std::move(item);
  return panel;
}

// Builds one node and its children from data under parent. A node names its
// kind: "node" (the default), "fill", "image", "text", "button", "box" (a
// rounded box, "outline" draws <name>Outline behind it), "ring" (a round close
// control), "slider" (a progress bar drawn over its children), "input" (a
// typed text field: "text", "fontSize", "textColor", "characterLimit"),
// "toggle" (a check box: "isOn", "checkColor") or "scroll" (a clipped view
// whose children scroll in a content node <name>Content "contentHeight" tall). Every kind
// takes "name", "anchor", "position", "size", "active" and "children"; a node,
// image, text or slider also "across" [left, right] or "down" [top, bottom] to
// span the parent's width or height less those margins (the size's share of
// that axis is then unused); the
// others set the matching component fields and keep the components' own values
// where absent: "sprite", "color", "raycast", "preserveAspect", "text",
// "term" and "upper", "fontSize", "bestFit", "minFontSize", "wrap",
// "richText", "align"; for a button "icon" and "caption" (a term), for a
// themed element "theme" ("fg" or "bg") and for a menu button "role".
// Buttons and rings play the menu sound and pulse when pressed, unless
// "click" is false.
eng::GameObject* BuildNode(eng::GameObject* parent, const SceneData& node, Nodes& out);
// Every node of a list, in order.
void BuildNodes(eng::GameObject* parent, const SceneData& list, Nodes& out);

// A dimmed popup: a full-screen root (and inner container, when named) with
// the dim overlay, the window (the panel and its content, a node), the title
// and the close control. attach runs as soon as the root exists (the popup's
// component goes there) and gives what closing calls: the close control, and
// the dim when it "closes". The close control's name ends in "Close", which is
// how the headless driver finds it. Data: "name", "container", "dim" ("name",
// "color", "closes"), "window" (a node), "title" and "close" (node names).
struct PopupFrame {
  eng::GameObject* root = nullptr;
  eng::GameObject* container = nullptr;  // root when the data names none
  eng::Image* dim = nullptr;
  eng::GameObject* window = nullptr;
  eng::Text* title = nullptr;
  eng::Button* close = nullptr;
};
using Closer = std::function<void()>;
PopupFrame MakePopupFrame(eng::GameObject* parent, const SceneData& data, Nodes& nodes,
                          const std::function<Closer(eng::GameObject& root)>& attach);
// The frame with a Panel component on its root, closed by the panel's close.
template <class Panel>
Panel& MakePopup(eng::GameObject* parent, const SceneData& data, Nodes& nodes, void (Panel::*close)(),
                 PopupFrame* frame = nullptr) {
  Panel* panel = nullptr;
  PopupFrame f = MakePopupFrame(parent, data, nodes, [&](eng::GameObject& root) {
    panel = &root.AddComponent<Panel>();
    return Closer([p = panel, close] { (p->*close)(); });
  });
  if (frame) *frame = f;
  return *panel;
}

}  // namespace cascade::ui
