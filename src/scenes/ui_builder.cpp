/*
 * Turns scene data into a tree of interface objects. BuildNode reads one node's name, kind, theme
 * and place, has the builder for that kind make the object, and goes on to the children through
 * BuildNodes, so the two call each other down the tree. The objects are entered by name in a Nodes
 * table, where screen code then finds the parts it fills or listens to. MakePopupFrame puts a
 * root, a dim and a window around such a tree. The canvas, image, text and button helpers serve
 * these builders as well as screens laid out in code.
 */
#include "scenes/ui_builder.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/global.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/i18n/localized_text.hpp"
#include "themes/theme_components.hpp"
#include "themes/ui_module.hpp"
#include "ui/gui_man.hpp"

namespace cascade::ui {

namespace {
eng::Canvas& NewCanvas(const std::string& name) {
  auto* go = eng::engine().CreateObject(name);
  auto& canvas = go->AddComponent<eng::Canvas>();
  auto& scaler = go->AddComponent<eng::CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  // Halfway between matching width and matching height; canvases built from data can replace it.
  scaler.matchWidthOrHeight = 0.5f;
  return canvas;
}
}  // namespace

eng::GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
  auto& canvas = NewCanvas(name);
  canvas.sortingOrder = sortingOrder;
  return canvas.gameObject();
}

eng::GameObject* MakeCanvas(const SceneData& data) {
  auto& canvas = NewCanvas(data.Get<std::string>("name"));
  // Override leaves its target alone when the key is missing, so the values set by NewCanvas act
  // as defaults.
  data.Override("sortingOrder", canvas.sortingOrder);
  data.Override("matchWidthOrHeight", canvas.GetComponent<eng::CanvasScaler>()->matchWidthOrHeight);
  data.Override("expand", canvas.GetComponent<eng::CanvasScaler>()->expand);
  return canvas.gameObject();
}

eng::GameObject* Node(eng::GameObject* parent, const std::string& name, const Place& place) {
  // A null parent puts the object at the top level of the scene.
  auto* go = eng::engine().CreateObject(name, parent ? &parent->transform() : nullptr);
  auto& rt = go->AddComponent<eng::RectTransform>();
  rt.SetAnchor(place.anchor);
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = place.position;
  rt.sizeDelta = place.size;
  return go;
}

// Takes no Place because the rect stretches over the whole parent; a margin is made afterwards
// through sizeDelta, as BuildInput does.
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

// White ink is also taken for a translucent face, whose contrast cannot be measured because it
// depends on what lies behind. An empty icon or caption makes no child at all, so code looking for
// "Icon" or "Caption" must expect null.
eng::Button& MakeButton(eng::GameObject* parent, const std::string& name, eng::Color background,
                        const std::string& icon, const std::string& caption, const Place& place,
                        std::function<void()> onClick) {
  auto* go = Node(parent, name, place);
  auto& bg = go->AddComponent<eng::Image>();
  bg.sprite = "rounded";
  bg.color = background;
  auto& button = go->AddComponent<eng::Button>();
  if (onClick) button.onClick.Subscribe(std::move(onClick), &button);
  // The shorter edge sets the size of the icon and the caption, so a wide button does not blow
  // them up.
  float side = std::min(place.size.x, place.size.y);
  // White on a face it reads on (3:1, large text), else the dark ink; a
  // themed button's role paints both again.
  const eng::Color ink = background.a < 1 || eng::Contrast(eng::Color::White(), background) >= 3
                             ? eng::Color::White()
                             : eng::Color{0.1f, 0.12f, 0.18f, 1};
  if (!icon.empty()) {
    // An icon alone sits in the centre; with a caption it moves to the left end.
    float x = caption.empty() ? 0 : -place.size.x / 2 + side * 0.55f;
    MakeImage(go, "Icon", icon, ink, {{0.5f, 0.5f}, {x, 0}, {side * 0.56f, side * 0.56f}}).raycastTarget = false;
  }
  if (!caption.empty()) {
    // Beside an icon the caption keeps clear of it: a long translation shrinks
    // on its one line rather than run into it or wrap.
    float shift = icon.empty() ? 0 : side * 0.3f, clear = icon.empty() ? 0 : side * 1.16f;
    auto& text = MakeText(go, "Caption", caption, side * 0.38f, ink,
                          {{0.5f, 0.5f}, {shift, 0}, {place.size.x - clear, place.size.y}});
    text.bestFit = true;
    text.wrap = false;
    text.minFontSize = side * 0.2f;
  }
  return button;
}

// ---------------------------------------------------------------- texts

void ShareTextSize(eng::GameObject& host, Nodes& nodes, const std::vector<std::string>& names) {
  auto& same = host.AddComponent<eng::SharedTextSize>();
  for (const std::string& name : names) {
    eng::GameObject& go = nodes.Object(name);
    eng::Text* text = go.GetComponent<eng::Text>();
    if (!text)
      if (auto* caption = go.transform().Find("Caption")) text = caption->gameObject()->GetComponent<eng::Text>();
    if (text) same.texts.push_back(text);
  }
}

// Works on UTF-8 without a locale. It changes ASCII and the two-byte Latin letters handled below;
// other characters are copied as they are.
std::string UpperCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte tells the length of the sequence. A stray continuation byte counts as 1 and is
    // copied, so the loop moves on even in malformed text.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 2 && i + 1 < s.size()) {
      // Joins the low five bits of the first byte and the low six of the second. For é, bytes C3
      // A9, this gives 0xE9; the capital is 0xC9, written back below as C3 89.
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      // 0xF7 is the division sign, which lies among the letters but has no capital. ß at 0xDF is
      // just below the range and stays as it is.
      if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        cp -= 0x20;  // à..þ
      else if (cp == 0xFF)
        cp = 0x178;  // ÿ
      else if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177))
        cp &= ~1u;  // pairs with the capital first: ā, ő, œ ...
      else if (((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) && cp % 2 == 0)
        cp -= 1;  // pairs with the small letter second: ł, ž ...
      // The code points reached here still fit in two bytes after the change, so the text keeps
      // its length.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
      i += 2;
      continue;
    }
    // substr stops at the end of the text, so a sequence cut off there is copied as far as it
    // goes.
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

eng::LocalizedText& Localize(eng::Text& text, const std::string& term, bool upper) {
  auto& l = text.gameObject()->AddComponent<eng::LocalizedText>();
  l.SetTarget(&text);
  // The hook is in place before SetTerm, so the first text written for the term can already pass
  // through it. Capitals are made from the translated string, not from the term.
  if (upper) l.onModifyLocalization = [](std::string& s) { s = UpperCase(s); };
  l.SetTerm(term);
  return l;
}

void Rewrite(eng::LocalizedText& text, std::function<void(std::string&)> fn) {
  // The earlier hook is moved out before the field is overwritten, or it would be lost.
  auto then = std::move(text.onModifyLocalization);
  text.onModifyLocalization = [fn = std::move(fn), then = std::move(then)](std::string& s) {
    // The new step runs first and the earlier hook last. If Localize installed the upper-casing,
    // whatever fn inserts is turned into capitals too.
    fn(s);
    if (then) then(s);
  };
  // Localizes again at once, so the text on screen does not wait for the next change of language.
  text.OnLocalize();
}

// Attaches the theme module that handles images and returns the same image, so the call can wrap
// the one that creates it.
eng::Image& FollowTheme(eng::Image& image) {
  auto& module = image.gameObject()->AddComponent<UIModule>();
  module.componentType = UIModule::ComponentType::image;
  module.dynamicUI = true;
  return image;
}

// ---------------------------------------------------------------- boxes

namespace {

// Keeps the pieces of a rounded box in the colour of a source image (its own
// main image, or another one times a tint).
class TintFollower : public eng::Component {
 public:
  eng::Ref<eng::Image> source;
  // White leaves the source colour as it is. Shade sets another tint for a box that follows a
  // foreign image.
  eng::Color tint = eng::Color::White();
  std::vector<eng::Ref<eng::Image>> pieces;
  // Syncing on enable spares a box that was hidden during a colour change from showing its old
  // colour until the next Update.
  void OnEnable() override { Sync(); }
  void Update() override { Sync(); }
  // Copies the colour instead of listening for changes, so whatever recolours the source needs to
  // know nothing about the pieces. Source and pieces are tested because either may have been
  // destroyed.
  void Sync() {
    if (!source) return;
    for (auto& p : pieces)
      if (p) p->color = source->color * tint;
  }
};

}  // namespace

eng::Image& RoundedBox(eng::GameObject* parent, const std::string& name, const Place& place, float r,
                       eng::Color color) {
  eng::Vec2 size = place.size;
  // The radius cannot exceed half of the shorter side: a box of 100 by 40 asked for 30 gets 20 and
  // ends in half circles.
  r = std::min({r, size.x / 2, size.y / 2});
  // The box is a cross of two bars with a disc in each corner. For 200 by 100 with radius 20, this
  // upright bar is 160 by 100, the lying one 200 by 60, and discs of 40 sit at 80 and 30 from the
  // centre. The node's own rect is therefore narrower than its place by twice the radius, which
  // matters to children anchored to its sides.
  auto& main = MakeImage(parent, name, "white", color, {place.anchor, place.position, {size.x - 2 * r, size.y}});
  auto& follow = main.gameObject()->AddComponent<TintFollower>();
  follow.source = &main;
  auto piece = [&](const std::string& sprite, eng::Vec2 p, eng::Vec2 sz) {
    auto& img = MakeImage(main.gameObject(), "Piece", sprite, color, {{0.5f, 0.5f}, p, sz});
    // Touches are left to the main image, so handlers and the "raycast" setting have one place to
    // deal with.
    img.raycastTarget = false;
    follow.pieces.push_back(&img);
  };
  piece("white", {0, 0}, {size.x, size.y - 2 * r});
  float cx = size.x / 2 - r, cy = size.y / 2 - r;
  for (eng::Vec2 p : {eng::Vec2{cx, cy}, eng::Vec2{-cx, cy}, eng::Vec2{-cx, -cy}, eng::Vec2{cx, -cy}})
    piece("circle", p, {2 * r, 2 * r});
  return main;
}

void Shade(eng::Image& box, eng::Image& source, eng::Color tint) {
  auto* follow = box.gameObject()->GetComponent<TintFollower>();
  if (!follow) return;
  // Once the colour comes from another image, the box's own main image has to follow like the
  // other pieces, or the upright bar would keep its old colour. Images not made by RoundedBox have
  // no follower and are left alone above.
  follow->pieces.push_back(&box);
  follow->source = &source;
  follow->tint = tint;
  follow->Sync();
}

Progress MakeProgress(eng::GameObject* go, const std::string& fillSprite) {
  auto& slider = go->AddComponent<eng::Slider>();
  // The slider shows progress and takes no input. Its disabled colour is set to white so that this
  // state does not tint it.
  slider.interactable = false;
  slider.disabledColor = eng::Color::White();
  auto* fillObj = Fill(Fill(go, "Fill Area"), "Fill");
  auto* fillRect = fillObj->GetComponent<eng::RectTransform>();
  // The fill starts with no width at the left edge and spans the full height; the slider is then
  // given this rect to drive.
  fillRect->SetAnchors({0, 0}, {0, 1});
  auto& fill = fillObj->AddComponent<eng::Image>();
  fill.sprite = fillSprite;
  fill.raycastTarget = false;
  slider.fillRect = fillRect;
  return {slider, fill};
}

ScrollGrid MakeScrollGrid(eng::GameObject& view, const std::string& name, const GridLayout& layout) {
  // The view clips the grid; its own image catches drags between the cells.
  view.AddComponent<eng::RectMask2D>();
  auto& scroll = view.AddComponent<eng::ScrollRect>();
  auto* content = eng::engine().CreateObject(name, &view.transform());
  auto& contentRect = content->AddComponent<eng::RectTransform>();
  // Hung from the view's top edge across its full width, with the pivot on top, so added rows
  // lengthen the content downward.
  contentRect.SetAnchors({0, 1}, {1, 1});
  contentRect.pivot = {0.5f, 1};
  // Starts as tall as the view.
  if (auto* viewRect = view.GetComponent<eng::RectTransform>()) contentRect.sizeDelta = {0, viewRect->sizeDelta.y};
  auto& grid = content->AddComponent<eng::GridLayoutGroup>();
  grid.cellSize = layout.cellSize;
  grid.spacing = layout.spacing;
  grid.padding = {layout.padding[0], layout.padding[1], layout.padding[2], layout.padding[3]};
  // With the column count fixed, more items mean more rows, which suits a view that scrolls up and
  // down.
  grid.constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
  grid.constraintCount = layout.columns;
  scroll.content = &contentRect;
  scroll.horizontal = false;
  return {contentRect, grid};
}

// ---------------------------------------------------------------- nodes

void Nodes::Add(eng::GameObject* go) {
  // emplace keeps the first entry for a name, so a later node with the same name is built but
  // cannot be found through this table.
  if (go) byName_.emplace(go->name, go);
}

eng::GameObject* Nodes::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// Gives callers a reference they can use without a check. A missing name is logged and replaced by
// an empty object, so a mistake in the data costs one part of the screen and not the whole screen.
eng::GameObject& Nodes::Object(const std::string& name) {
  if (auto* go = Find(name)) return *go;
  eng::Log::Error("Scene data: no node " + name + "; the screen goes without it");
  auto* go = eng::engine().CreateObject(name);
  go->AddComponent<eng::RectTransform>();
  go->SetActive(false);
  byName_.emplace(name, go);
  return *go;
}

eng::Button& Nodes::OnClick(const std::string& name, std::function<void()> onClick) {
  auto& button = Get<eng::Button>(name);
  // Adds a handler beside those already there, so the sound and pulse that Clicks attached stay in
  // place.
  button.onClick.Subscribe(std::move(onClick), &button);
  return button;
}

namespace {

template <class T>
void Layer(T& element, const std::string& theme, const std::string& node) {
  // An empty theme is the normal case for a node outside the theme and passes in silence; a
  // misspelt one is reported and the node keeps its colours.
  if (theme == "fg")
    ThemeFG(element);
  else if (theme == "bg")
    ThemeBG(element);
  else if (!theme.empty())
    eng::Log::Warning("Scene data: node " + node + " has an unknown theme layer " + theme);
}

std::optional<ButtonRole> RoleNamed(const std::string& role) {
  constexpr std::pair<const char*, ButtonRole> kRoles[] = {{"play", ButtonRole::play},
                                                           {"restart", ButtonRole::restart},
                                                           {"theme", ButtonRole::theme},
                                                           {"shop", ButtonRole::shop},
                                                           {"challenges", ButtonRole::challenges}};
  for (auto& [name, r] : kRoles)
    if (role == name) return r;
  // An empty result lets the caller name the button in its warning.
  return std::nullopt;
}

// "across" and "down": the node spans its parent's width or height less the margins.
void Stretch(const SceneData& d, const Place& place, eng::GameObject& go) {
  auto* rt = go.GetComponent<eng::RectTransform>();
  std::array<float, 2> m{};
  if (!rt) return;
  if (d.Override("across", m)) {
    rt->anchorMin.x = 0;
    rt->anchorMax.x = 1;
    // Margins are given as left, right. With {20, 60} in a parent 1000 wide, the centre moves by
    // -20 and the width is 920, so the node runs from 20 to 940.
    rt->anchoredPosition.x = place.position.x + (m[0] - m[1]) / 2;
    rt->sizeDelta.x = -(m[0] + m[1]);
  }
  if (d.Override("down", m)) {
    rt->anchorMin.y = 0;
    rt->anchorMax.y = 1;
    // Margins are given as top, bottom. Because y grows upward the difference is turned round:
    // {20, 60} moves the centre up by 20.
    rt->anchoredPosition.y = place.position.y + (m[1] - m[0]) / 2;
    rt->sizeDelta.y = -(m[0] + m[1]);
  }
}

// A menu button's press: its sound, and its pulse through the HUD where
// there is one. Data opts a button out with "click": false.
void Clicks(eng::Button& button, const SceneData& d) {
  // "keys": "default" opens focused, "back" is what Escape and pad B press.
  const auto keys = d.Get<std::string>("keys");
  // Searched as words within the string, so one button can be both, as in "default back".
  button.focusFirst = keys.find("default") != std::string::npos;
  button.back = keys.find("back") != std::string::npos;
  // Read after the key roles, so a button without the menu press can still be focused or answer
  // the back key.
  bool click = true;
  d.Override("click", click);
  if (!click) return;
  button.onClick.Subscribe(
      [] {
        if (auto* sound = Global::Sounds()) sound->Menu();
        // One of the two paths runs, not both, so a single press does not vibrate twice. Scenes
        // without a HUD fall through to the vibration manager.
        if (GUIMan* hud = Global::Hud())
          hud->MenuVibrate();
        else if (auto* vibration = Global::Vibrations())
          vibration->VibrateMenu();
      },
      &button);
}

// Fields missing from the data keep what the image already has, which lets a builder set its own
// default sprite before calling this.
void ImageFields(const SceneData& d, eng::Image& img) {
  d.Override("sprite", img.sprite);
  d.Override("color", img.color);
  d.Override("raycast", img.raycastTarget);
  d.Override("preserveAspect", img.preserveAspect);
}

void TextFields(const SceneData& d, eng::Text& text) {
  d.Override("text", text.text);
  d.Override("fontSize", text.fontSize);
  d.Override("color", text.color);
  d.Override("bestFit", text.bestFit);
  d.Override("minFontSize", text.minFontSize);
  d.Override("wrap", text.wrap);
  d.Override("richText", text.richText);
  d.Override("lineSpacing", text.lineSpacing);
  constexpr std::pair<const char*, eng::TextAnchor> kAligns[] = {
      {"UpperLeft", eng::TextAnchor::UpperLeft},     {"UpperCenter", eng::TextAnchor::UpperCenter},
      {"UpperRight", eng::TextAnchor::UpperRight},   {"MiddleLeft", eng::TextAnchor::MiddleLeft},
      {"MiddleCenter", eng::TextAnchor::MiddleCenter}, {"MiddleRight", eng::TextAnchor::MiddleRight},
      {"LowerLeft", eng::TextAnchor::LowerLeft},     {"LowerCenter", eng::TextAnchor::LowerCenter},
      {"LowerRight", eng::TextAnchor::LowerRight}};
  std::string align;
  // An unknown name leaves the alignment unchanged and is reported with the node's name.
  if (d.Override("align", align)) {
    auto it = std::find_if(std::begin(kAligns), std::end(kAligns), [&](auto& a) { return align == a.first; });
    if (it != std::end(kAligns))
      text.alignment = it->second;
    else
      eng::Log::Warning("Scene data: text " + text.gameObject()->name + " has an unknown alignment " + align);
  }
  std::string term;
  // Comes last, so the translation is written over the literal "text", which serves as a
  // placeholder.
  if (d.Override("term", term)) Localize(text, term, d.Get<bool>("upper"));
}

}  // namespace

// ---------------------------------------------------------------- node kinds

namespace {

// What one kind of node makes: its object, where its children go when not in
// it, and what is done once they are in.
struct Built {
  // Must be set by every builder, since BuildNode uses it without a check.
  eng::GameObject* go = nullptr;
  eng::GameObject* childParent = nullptr;
  std::function<void()> afterChildren;
};

// A node's fields every kind reads.
struct NodeArgs {
  eng::GameObject* parent;
  // These references are good only while the builder runs. A step kept for later has to copy what
  // it needs, as BuildSlider does.
  const SceneData& d;
  const std::string& name;
  const std::string& theme;
  const Place& place;
  Nodes& out;
};

// The place is ignored apart from what "across" and "down" later take from it.
Built BuildFill(const NodeArgs& a) { return {Fill(a.parent, a.name)}; }

Built BuildPlain(const NodeArgs& a) { return {Node(a.parent, a.name, a.place)}; }

Built BuildImage(const NodeArgs& a) {
  auto& img = Node(a.parent, a.name, a.place)->AddComponent<eng::Image>();
  ImageFields(a.d, img);
  Layer(img, a.theme, a.name);
  return {img.gameObject()};
}

Built BuildText(const NodeArgs& a) {
  auto& text = Node(a.parent, a.name, a.place)->AddComponent<eng::Text>();
  TextFields(a.d, text);
  Layer(text, a.theme, a.name);
  return {text.gameObject()};
}

Built BuildButton(const NodeArgs& a) {
  const SceneData& d = a.d;
  eng::Color face;
  d.Override("color", face);
  const auto caption = d.Get<std::string>("caption");
  // No handler is passed: screen code subscribes by name through Nodes::OnClick once the tree is
  // built. The face colour goes in here because the ink is chosen from it.
  auto& button = MakeButton(a.parent, a.name, face, d.Get<std::string>("icon"), caption, a.place, nullptr);
  auto* go = button.gameObject();
  Clicks(button, d);
  auto* faceImage = go->GetComponent<eng::Image>();
  d.Override("sprite", faceImage->sprite);
  auto* icon = go->transform().Find("Icon");
  // The caption in the data is a localization term. MakeButton first shows it as plain text, and
  // Localize then takes the text over.
  if (auto* c = go->transform().Find("Caption"); c && !caption.empty())
    Localize(*c->gameObject()->GetComponent<eng::Text>(), caption, d.Get<bool>("upper"));
  if (!a.theme.empty()) {
    Layer(*faceImage, a.theme, a.name);
    if (icon) Layer(*icon->gameObject()->GetComponent<eng::Image>(), a.theme, a.name);
  }
  // The role is optional, and an unknown one costs just the theming: the button itself still
  // works.
  if (auto role = d.Get<std::string>("role"); !role.empty()) {
    if (auto r = RoleNamed(role))
      ThemeButton(button, *r);
    else
      eng::Log::Warning("Scene data: button " + a.name + " has an unknown role " + role);
  }
  return {go};
}

Built BuildBox(const NodeArgs& a) {
  const auto radius = a.d.Get<float>("radius"), stroke = a.d.Get<float>("outline");
  eng::Color color;
  a.d.Override("color", color);
  if (stroke > 0) {
    // Size and radius grow by the same stroke, which keeps the band even around the corners: a box
    // of 200 by 100 with radius 20 and stroke 4 gets an outline of 208 by 108 with radius 24.
    Place around{a.place.anchor, a.place.position, {a.place.size.x + stroke * 2, a.place.size.y + stroke * 2}};
    // Made before the box so that it lies behind it, as a sibling and not a child. BuildNode
    // registers just the returned object, so the outline has to be added here.
    a.out.Add(RoundedBox(a.parent, a.name + "Outline", around, radius + stroke, eng::Color::White()).gameObject());
  }
  auto& box = RoundedBox(a.parent, a.name, a.place, radius, color);
  a.d.Override("raycast", box.raycastTarget);
  Layer(box, a.theme, a.name);
  return {box.gameObject()};
}

// An outlined disc with an icon: the outline is the node's image, the disc its "Fill".
Built BuildRing(const NodeArgs& a) {
  auto& ring = Node(a.parent, a.name, a.place)->AddComponent<eng::Image>();
  ring.sprite = "circle";
  auto* go = ring.gameObject();
  Clicks(go->AddComponent<eng::Button>(), a.d);
  // The visible ring is half the difference between the node's size and "inner": 100 and 84 leave
  // a band of 8. PaintClose finds the disc by the name "Fill".
  float inner = a.d.Get<float>("inner"), iconSize = a.d.Get<float>("iconSize");
  MakeImage(go, "Fill", "circle", eng::Color::White(), {{0.5f, 0.5f}, {0, 0}, {inner, inner}}).raycastTarget = false;
  MakeImage(go, "Icon", a.d.Get<std::string>("icon"), eng::Color::White(), {{0.5f, 0.5f}, {0, 0}, {iconSize, iconSize}})
      .raycastTarget = false;
  return {go};
}

// The fill draws over the children (the track).
Built BuildSlider(const NodeArgs& a) {
  auto* go = Node(a.parent, a.name, a.place);
  // The step runs after this function and its arguments are gone, so the data and the name are
  // captured by copy.
  return {go, nullptr, [go, d = a.d, name = a.name] {
            auto fill = d.Get<std::string>("fill");
            auto progress = MakeProgress(go, fill.empty() ? "white" : fill);
            Layer(progress.fill, d.Get<std::string>("fillTheme"), name);
          }};
}

// A typed text field: its face, and the text it shows inset from the edges.
Built BuildInput(const NodeArgs& a) {
  auto& face = Node(a.parent, a.name, a.place)->AddComponent<eng::Image>();
  // Set before ImageFields so that the data can still replace the sprite.
  face.sprite = "rounded";
  ImageFields(a.d, face);
  auto* go = face.gameObject();
  auto* shown = Fill(go, "Text");
  // The stretched rect is 32 narrower than the face, which makes 16 on either side.
  shown->GetComponent<eng::RectTransform>()->sizeDelta = {-32, 0};
  auto& text = shown->AddComponent<eng::Text>();
  text.alignment = eng::TextAnchor::MiddleLeft;
  // Touches go through the text to the face, which carries the input field.
  text.raycastTarget = false;
  text.wrap = false;
  a.d.Override("fontSize", text.fontSize);
  a.d.Override("textColor", text.color);
  auto& field = go->AddComponent<eng::InputField>();
  field.textComponent = &text;
  // The starting text goes to the field, which owns the value; the text component merely displays
  // it.
  a.d.Override("text", field.text);
  a.d.Override("characterLimit", field.characterLimit);
  return {go};
}

// A box with a check drawn while on.
Built BuildToggle(const NodeArgs& a) {
  auto& box = Node(a.parent, a.name, a.place)->AddComponent<eng::Image>();
  box.sprite = "rounded";
  ImageFields(a.d, box);
  auto* go = box.gameObject();
  auto& toggle = go->AddComponent<eng::Toggle>();
  eng::Color check = eng::Color::White();
  a.d.Override("checkColor", check);
  // The mark takes 0.6 of the box in both directions, so a box of 50 has a check of 30.
  auto& mark = MakeImage(go, "Check", "rounded", check, {{0.5f, 0.5f}, {0, 0}, a.place.size * 0.6f});
  mark.raycastTarget = false;
  toggle.graphic = &mark;
  bool on = false;
  a.d.Override("isOn", on);
  // Sets the starting state without calling change handlers, and after the graphic is assigned so
  // that the check can match it.
  toggle.SetIsOnWithoutNotify(on);
  return {go};
}

// A clipped view that scrolls its children up and down; "contentHeight" is
// how tall they stand together.
Built BuildScroll(const NodeArgs& a) {
  auto& view = Node(a.parent, a.name, a.place)->AddComponent<eng::Image>();
  view.sprite = "white";
  // Invisible, but the image is needed to catch drags that start between the children.
  view.color = eng::Color::Clear();
  auto* go = view.gameObject();
  go->AddComponent<eng::RectMask2D>();
  auto& scroll = go->AddComponent<eng::ScrollRect>();
  auto* content = eng::engine().CreateObject(a.name + "Content", &go->transform());
  auto& rect = content->AddComponent<eng::RectTransform>();
  rect.SetAnchors({0, 1}, {1, 1});
  rect.pivot = {0.5f, 1};
  // The content is at least as tall as the view: 500 in a view of 800 becomes 800, and there is
  // nothing to scroll.
  rect.sizeDelta = {0, std::max(a.d.Get<float>("contentHeight"), a.place.size.y)};
  scroll.content = &rect;
  // Registered under the node's name plus "Content", so screen code can resize it or add to it.
  a.out.Add(content);
  // The node is the view, while its children go into the content, which is the part that moves.
  return {go, content};
}

// A new kind needs a builder with this signature and an entry here; BuildNode takes care of
// stretching, registering and children for all of them.
constexpr std::pair<std::string_view, Built (*)(const NodeArgs&)> kKinds[] = {
    {"node", BuildPlain},   {"fill", BuildFill},     {"image", BuildImage}, {"text", BuildText},
    {"button", BuildButton}, {"box", BuildBox},       {"ring", BuildRing},   {"slider", BuildSlider},
    {"input", BuildInput},   {"toggle", BuildToggle}, {"scroll", BuildScroll}};

}  // namespace

eng::GameObject* BuildNode(eng::GameObject* parent, const SceneData& d, Nodes& out) {
  const auto name = d.Get<std::string>("name");
  const auto kind = d.Get<std::string>("kind");
  const auto theme = d.Get<std::string>("theme");
  const auto place = d.As<Place>();
  auto builder = std::find_if(std::begin(kKinds), std::end(kKinds), [&](auto& k) { return k.first == kind; });
  if (builder == std::end(kKinds) && !kind.empty())
    eng::Log::Warning("Scene data: node " + name + " has an unknown kind " + kind);
  // A missing or unknown kind becomes a plain node, so its children are still built and can be
  // found.
  Built built = (builder == std::end(kKinds) ? BuildPlain : builder->second)({parent, d, name, theme, place, out});

  Stretch(d, place, *built.go);
  // Entered before the children, so if a child repeats this name the parent is the one found.
  out.Add(built.go);
  BuildNodes(built.childParent ? built.childParent : built.go, d["children"], out);
  // Lets a builder add parts that must lie over the children, such as the slider's fill.
  if (built.afterChildren) built.afterChildren();
  bool active = true;
  // Switched off after everything inside is built and registered, so hidden nodes can be looked up
  // and wired like the others.
  if (d.Override("active", active) && !active) built.go->SetActive(false);
  return built.go;
}

void BuildNodes(eng::GameObject* parent, const SceneData& list, Nodes& out) {
  // The order of the list is the order of the siblings, so a later node lies over an earlier one.
  for (const auto& node : list.Items()) BuildNode(parent, node, out);
}

// ---------------------------------------------------------------- popups

namespace {

struct DimData {
  std::string name = "Dim";
  eng::Color color{0, 0, 0, 0.6f};
  bool closes = false;  // a tap beside the window closes the popup
};
SCENE_DATA_STRUCT(DimData, name, color, closes)

struct FrameData {
  std::string name;
  // When empty, the root doubles as the container.
  std::string container;
  DimData dim;
  std::string title;
  // Names a node inside the window. When empty the popup has no close control, and a closing dim
  // takes over its keys.
  std::string close;
};
SCENE_DATA_STRUCT(FrameData, name, container, dim, title, close)

}  // namespace

PopupFrame MakePopupFrame(eng::GameObject* parent, const SceneData& data, Nodes& nodes,
                          const std::function<Closer(eng::GameObject& root)>& attach) {
  const auto f = data.As<FrameData>();
  PopupFrame frame;
  frame.root = Fill(parent, f.name);
  nodes.Add(frame.root);
  // attach puts the panel's component on the root and returns the action that closes it. It has to
  // run before the dim and the close control are wired, as both subscribe that action.
  Closer onClose = attach ? attach(*frame.root) : Closer();
  frame.container = frame.root;
  if (!f.container.empty()) {
    frame.container = Fill(frame.root, f.container);
    nodes.Add(frame.container);
  }
  // Made before the window, so it lies behind it.
  auto* dim = Fill(frame.container, f.dim.name);
  frame.dim = &dim->AddComponent<eng::Image>();
  frame.dim->sprite = "white";
  frame.dim->color = f.dim.color;
  nodes.Add(dim);
  if (f.dim.closes) {
    auto& button = dim->AddComponent<eng::Button>();
    // Copied and not moved, since the close control below may need the same action.
    if (onClose) button.onClick.Subscribe(onClose, &button);
    // With no close control the dim is the one: focused and the back key's.
    button.back = true;
    button.focusFirst = f.close.empty();
  }
  // The title and the close control are nodes within this tree, so they can be looked up only from
  // here on.
  frame.window = BuildNode(frame.container, data["window"], nodes);
  if (!f.title.empty()) frame.title = &nodes.Get<eng::Text>(f.title);
  if (!f.close.empty()) {
    // A wrong ending is reported, but the control is still wired and the popup can be closed.
    if (!f.close.ends_with("Close")) eng::Log::Error("Scene data: close control " + f.close + " must end in Close");
    frame.close = &nodes.Get<eng::Button>(f.close);
    // A popup is read and closed: its close is both the first focus and the back key's.
    frame.close->focusFirst = true;
    frame.close->back = true;
    // The last use of the action, so it can be moved.
    if (onClose) frame.close->onClick.Subscribe(std::move(onClose), frame.close);
  }
  return frame;
}

}  // namespace cascade::ui
