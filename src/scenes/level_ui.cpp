// The level bar under the score, the level-up popup and the power-up
// introduction popup, and the level system's tuning from the scene data.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_panel.hpp"
#include "progression/level_system.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/ui_burst.hpp"
#include "themes/theme.hpp"
#include "ui/popup_manager.hpp"
#include "ui/power_up_panel.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;


eng::PrefabRef MakeBurst(const SceneData& d, Vec2 at) {
  int count = d.Int("count", 14);
  float speed = d.Float("speed", 520), size = d.Float("size", 46), life = d.Float("lifetime", 0.9f);
  Color tint = d.Color("color", {1, 0.86f, 0.35f, 1});
  return eng::MakePrefab("LevelUpBurst", [=](GameObject& go) {
    auto& rt = go.AddComponent<eng::RectTransform>();
    rt.SetAnchor({0.5f, 0.5f});
    rt.anchoredPosition = at;
    rt.sizeDelta = {0, 0};
    auto& burst = go.AddComponent<UiBurst>();
    burst.lifetime = life;
    // Evenly spread with a fixed wobble: the game's random draws stay untouched.
    for (int i = 0; i < count; ++i) {
      float a = 2 * std::numbers::pi_v<float> * (i + 0.5f) / count;
      float k = 0.7f + 0.3f * static_cast<float>((i * 7) % 5) / 4.0f;
      auto& img = ui::MakeImage(&go, "Star", i % 3 == 2 ? "circle" : "Star", tint,
                                {{0.5f, 0.5f}, {0, 0}, {size * k, size * k}});
      img.raycastTarget = false;
      burst.pieces.push_back({img.gameObject()->GetComponent<eng::RectTransform>(), &img,
                              Vec2{std::cos(a), std::sin(a) * 0.8f} * speed * k, (i % 2 ? 1.0f : -1.0f) * 220});
    }
  });
}

eng::LocalizedText& Localize(eng::Text& text, const std::string& term) {
  auto& l = text.gameObject()->AddComponent<eng::LocalizedText>();
  l.SetTarget(&text);
  l.SetTerm(term);
  return l;
}

// Keeps the pieces of a rounded box in the colour of a source image (its own
// main image, or another one darkened by a tint).
class TintFollower : public eng::Component {
 public:
  eng::Ref<eng::Image> source;
  Color tint = Color::White();
  std::vector<eng::Ref<eng::Image>> pieces;
  void OnEnable() override { Sync(); }
  void Update() override { Sync(); }
  void Sync() {
    if (!source) return;
    for (auto& p : pieces)
      if (p) p->color = source->color * tint;
  }
};

// A rounded rectangle with a fixed corner radius at any size, built from
// overlapping opaque pieces (no seams at any scale). The main image is the
// middle column; colour it and the rest follows.
eng::Image& RoundedBox(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, float r, Color color) {
  r = std::min({r, size.x / 2, size.y / 2});
  auto& main = ui::MakeImage(parent, name, "white", color, {{0.5f, 0.5f}, at, {size.x - 2 * r, size.y}});
  auto& follow = main.gameObject()->AddComponent<TintFollower>();
  follow.source = &main;
  auto piece = [&](const std::string& sprite, Vec2 p, Vec2 sz) {
    auto& img = ui::MakeImage(main.gameObject(), "Piece", sprite, color, {{0.5f, 0.5f}, p, sz});
    img.raycastTarget = false;
    follow.pieces.push_back(&img);
  };
  piece("white", {0, 0}, {size.x, size.y - 2 * r});
  float cx = size.x / 2 - r, cy = size.y / 2 - r;
  for (Vec2 p : {Vec2{cx, cy}, Vec2{-cx, cy}, Vec2{-cx, -cy}, Vec2{cx, -cy}}) piece("circle", p, {2 * r, 2 * r});
  return main;
}

// A box that shows another image's colour darkened by tint.
void Shade(eng::Image& box, eng::Image& source, Color tint) {
  auto* follow = box.gameObject()->GetComponent<TintFollower>();
  follow->pieces.push_back(&box);
  follow->source = &source;
  follow->tint = tint;
  follow->Sync();
}

// A rounded box with a slightly larger one behind it: the outline.
eng::Image& Outlined(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, float radius, float stroke,
                     eng::Image** outline) {
  auto& o = RoundedBox(parent, name + "Outline", at, {size.x + stroke * 2, size.y + stroke * 2}, radius + stroke,
                       Color::White());
  if (outline) *outline = &o;
  return RoundedBox(parent, name, at, size, radius, Color::White());
}

// A round close control with an outline, at the window's top right.
eng::Button& CloseButton(GameObject* window, const std::string& name, Vec2 at, eng::Image** outline,
                         eng::Image** fill, std::function<void()> onClick) {
  auto& ring = ui::MakeImage(window, name, "circle", Color::White(), {{0.5f, 0.5f}, at, {118, 118}});
  auto& button = ring.gameObject()->AddComponent<eng::Button>();
  button.onClick.Subscribe(std::move(onClick), &button);
  auto& inner = ui::MakeImage(ring.gameObject(), "Fill", "circle", Color::White(), {{0.5f, 0.5f}, {0, 0}, {98, 98}});
  inner.raycastTarget = false;
  ui::MakeImage(ring.gameObject(), "Icon", "Close", Color::White(), {{0.5f, 0.5f}, {0, 0}, {50, 50}}).raycastTarget =
      false;
  if (outline) *outline = &ring;
  if (fill) *fill = &inner;
  return button;
}

void ConfigureLevels(LevelSystem& lvl, const SceneData& d) {
  lvl.LevelColors.clear();
  for (auto& c : d.json().value("LevelColors", nlohmann::json::array())) {
    Color col = Color::White();
    if (c.is_string() && cascade::ParseHexColor(c.get<std::string>(), col)) lvl.LevelColors.push_back(col);
  }
  lvl.UndoUnlockLevel = d.Int("UndoUnlockLevel", 2);
  lvl.WildUnlockLevel = d.Int("WildUnlockLevel", 3);
  lvl.BombyUnlockLevel = d.Int("BombyUnlockLevel", 4);
  lvl.DiamondUnlockLevel = d.Int("DiamondUnlockLevel", 10);
  lvl.Levels.clear();
  for (auto& row : d.json().value("Levels", nlohmann::json::array()))
    if (row.is_object() && row.value("XP", nlohmann::json()).is_number())
      lvl.Levels.push_back({row.value("Level", 0), row["XP"].get<double>()});
  lvl.UndoSpawnInPoints = d.Int("UndoSpawnInPoints", 0);
  lvl.WildSpawnInPoints = d.Int("WildSpawnInPoints", 0);
  lvl.BombySpawnInPoints = d.Int("BombySpawnInPoints", 0);
  lvl.UndoPercentage = d.Float("UndoPercentage", 0);
  lvl.WildPercentage = d.Float("WildPercentage", 0);
  lvl.BombyPercentage = d.Float("BombyPercentage", 0);
  lvl.UndoIcon = d.String("UndoIcon", "UndoIcon");
  lvl.WildIcon = d.String("WildIcon", "WildIcon");
  lvl.RockyIcon = d.String("RockyIcon", "RockyIcon");
  lvl.BombyIcon = d.String("BombyIcon", "BombyIcon");
  lvl.DiamondIcon = d.String("DiamondIcon", "DiamondIcon");
  lvl.infiniteStartLevel = d.Int("infiniteStartLevel", 20);
  lvl.incrementScore = d.Int("incrementScore", 10000);
  lvl.CurrentLevel = d.Int("CurrentLevel", 1);
  lvl.XPCount = d.Int("XPCount", 0);
  lvl.levelUpAdTimer = d.Float("levelUpAdTimer", 120);
  lvl.TestMode = d.Bool("TestMode", false);
  lvl.EnableBombCard = d.Bool("EnableBombCard", true);
}

// A node spanning its parent's width less the margins, centred on the anchor's height.
GameObject* Across(GameObject* parent, const std::string& name, float anchorY, float y, float left, float right,
                   float height) {
  auto* go = ui::Node(parent, name, {{0.5f, anchorY}, {0, y}, {0, height}});
  auto* rt = go->GetComponent<eng::RectTransform>();
  rt->SetAnchors({0, anchorY}, {1, anchorY});
  rt->anchoredPosition = {(left - right) / 2, y};
  rt->sizeDelta = {-(left + right), height};
  return go;
}

LevelPanel& BuildLevelBar(GameObject* root, const SceneData& d) {
  float y = d.Float("y", -290), margin = d.Float("margin", 60), badge = d.Float("badgeSize", 84);
  float thickness = d.Float("thickness", 26);
  // As wide as the screen allows, whatever its shape.
  auto* bar = Across(root, "LevelBar", 1, y, margin, margin, badge);
  auto& panel = bar->AddComponent<LevelPanel>();
  panel.damping = d.Float("damping", 2);
  // The track runs from badge centre to badge centre, its square ends under
  // the badges; the fill starts at the left badge's rim.
  auto& bg = Across(bar, "LevelProgressBackground", 0.5f, 0, badge / 2, badge / 2, thickness)
                 ->AddComponent<eng::Image>();
  bg.sprite = "white";
  bg.raycastTarget = false;
  panel.ProgressBackground = &bg;
  // The bar only shows progress: it takes no touches.
  auto* sliderObj = Across(bar, "LevelProgress", 0.5f, 0, badge - 6, badge - 6, thickness - 10);
  auto& slider = sliderObj->AddComponent<eng::Slider>();
  slider.interactable = false;
  slider.disabledColor = Color::White();
  auto* fillArea = ui::Fill(sliderObj, "Fill Area");
  auto* fillObj = ui::Fill(fillArea, "Fill");
  auto* fillRect = fillObj->GetComponent<eng::RectTransform>();
  fillRect->SetAnchors({0, 0}, {0, 1});
  auto& fill = fillObj->AddComponent<eng::Image>();
  fill.sprite = "white";
  fill.raycastTarget = false;
  slider.fillRect = fillRect;
  slider.SetValueWithoutNotify(0);
  panel.Progress = &slider;
  panel.ProgressImage = &fill;

  auto makeBadge = [&](const std::string& name, float anchorX, float x, eng::Ref<eng::Image>& ring,
                       eng::Ref<eng::Text>& number) {
    auto& outer =
        ui::MakeImage(bar, name, "circle", Color::White(), {{anchorX, 0.5f}, {x, 0}, {badge, badge}});
    outer.raycastTarget = false;
    ring = &outer;
    // The inner disc takes the bar's background colour, so the number reads on any level colour.
    auto& inner = ui::MakeImage(outer.gameObject(), "Inner", "circle", Color::White(),
                                {{0.5f, 0.5f}, {0, 0}, {badge - 16, badge - 16}});
    inner.raycastTarget = false;
    number = &ui::MakeText(outer.gameObject(), "Number", "1", badge * 0.44f, Color::White(),
                           {{0.5f, 0.5f}, {0, 0}, {badge - 20, badge - 20}});
    number->bestFit = true;
    number->wrap = false;
    return &inner;
  };
  panel.BadgeFills.push_back(makeBadge("LevelCurrentBadge", 0, badge / 2, panel.CurrentImage, panel.CurrentLevel));
  panel.BadgeFills.push_back(makeBadge("LevelNextBadge", 1, -badge / 2, panel.NextImage, panel.NextLevel));
  return panel;
}

LevelUpPanel& BuildLevelUpPopup(GameObject* canvas, const SceneData& d) {
  auto* root = ui::Fill(canvas, "LevelUpPanel");
  auto& panel = root->AddComponent<LevelUpPanel>();
  auto* container = ui::Fill(root, "LevelUpContainer");
  panel.Container = container;
  ui::MakeImage(container, "LevelUpDim", "white", d.Color("dim", {0, 0, 0, 0.62f}),
                {{0.5f, 0.5f}, {0, 0}, {4000, 4000}});
  Vec2 size = d.V2("size", {860, 1040});
  auto* window = ui::Node(container, "LevelUpWindow", {{0.5f, 0.5f}, {0, d.Float("y", 40)}, size});

  eng::Image* border = nullptr;
  panel.BodyImage = &Outlined(window, "LevelUpBody", {0, 0}, size, 64, 8, &border);
  panel.BodyBorder = border;
  // The level colour darkened inside a rim of it, so light colours keep the texts readable.
  float rim = d.Float("rim", 22);
  auto& shade = RoundedBox(window, "LevelUpShade", {0, 0}, {size.x - 2 * rim, size.y - 2 * rim}, 64 - rim,
                           Color::White());
  shade.raycastTarget = false;
  float k = d.Float("shade", 0.7f);
  Shade(shade, *panel.BodyImage, {k, k, k, 1});
  // Celebrations fly behind the texts.
  auto* burstLayer = ui::Fill(window, "LevelUpBurstLayer");
  auto& title = ui::MakeText(window, "LevelUpTitle", "", 88, Color::White(), {{0.5f, 0.5f}, {0, 405}, {780, 120}});
  title.bestFit = true;
  Localize(title, "LevelUpTitle");
  panel.TitleText = &title;

  auto& frame = ui::MakeImage(window, "LevelUpIconBorder", "CardBorder", Color::White(),
                              {{0.5f, 0.5f}, {0, 140}, {240, 320}});
  panel.IconBorder = &frame;
  panel.PowerUpIcon = &ui::MakeImage(window, "LevelUpIcon", "UndoIcon", Color::White(),
                                     {{0.5f, 0.5f}, {0, 140}, {170, 170}});
  panel.PowerUpIcon->preserveAspect = true;
  panel.LevelNumber = &ui::MakeText(window, "LevelUpLevelNumber", "", 130, Color::White(),
                                    {{0.5f, 0.5f}, {0, 140}, {220, 200}});
  panel.LevelNumber->bestFit = true;
  panel.LevelNumber->wrap = false;
  panel.PowerUpText = &ui::MakeText(window, "LevelUpCardName", "", 60, Color::White(),
                                    {{0.5f, 0.5f}, {0, -90}, {760, 80}});
  auto& body = ui::MakeText(window, "LevelUpBodyText", "", 44, Color::White(), {{0.5f, 0.5f}, {0, -280}, {700, 220}});
  body.bestFit = true;
  body.minFontSize = 28;
  Localize(body, "LevelUpGeneral");
  panel.BodyText = &body;

  LevelUpPanel* p = &panel;
  eng::Image *ring = nullptr, *fill = nullptr;
  CloseButton(window, "LevelUpClose", {size.x / 2 - 40, size.y / 2 - 40}, &ring, &fill, [p] { p->Hide(); });
  panel.CloseOutline = ring;
  panel.CloseFill = fill;

  // The window pops in; the celebration starts as it settles.
  auto& anim = window->AddComponent<eng::Animator>();
  eng::AnimClip idle;
  idle.name = "LevelUp Idle";
  anim.AddState(idle);
  eng::AnimClip show;
  show.name = panel.ShowState;
  show.duration = d.Float("showDuration", 0.35f);
  float t = show.duration;
  show.tracks = {{eng::AnimChannel::Scale, {{0, 0.6f}, {0.7f * t, 1.05f}, {t, 1}}},
                 {eng::AnimChannel::Alpha, {{0, 0}, {0.45f * t, 1}}}};
  show.onEnd = [p] { p->PlayExplosion(); };
  anim.AddState(show);
  anim.SetDefaultState("LevelUp Idle");
  panel.anim = &anim;
  panel.ExplosionParent = burstLayer;
  if (d["explosion"].Bool("enabled", true)) panel.ExplosionTemplate = MakeBurst(d["explosion"], {0, 405});
  container->SetActive(false);
  return panel;
}

PowerUpPanel& BuildPowerUpPopup(GameObject* canvas, const SceneData& d) {
  auto* root = ui::Fill(canvas, "PowerUpPanel");
  auto& panel = root->AddComponent<PowerUpPanel>();
  auto* container = ui::Fill(root, "PowerUpContainer");
  panel.Container = container;
  ui::MakeImage(container, "PowerUpDim", "white", d.Color("dim", {0, 0, 0, 0.62f}),
                {{0.5f, 0.5f}, {0, 0}, {4000, 4000}});
  Vec2 size = d.V2("size", {860, 900});
  auto* window = ui::Node(container, "PowerUpWindow", {{0.5f, 0.5f}, {0, d.Float("y", 0)}, size});

  eng::Image* outline = nullptr;
  panel.BodyFill = &Outlined(window, "PowerUpBody", {0, 0}, size, 64, 8, &outline);
  panel.BodyOutline = outline;
  auto& plate = ui::MakeImage(window, "PowerUpCard", "CardBody", {1, 1, 1, 0.12f},
                              {{0.5f, 0.5f}, {0, 90}, {240, 320}});
  plate.raycastTarget = false;
  panel.PowerUpImage = &ui::MakeImage(window, "PowerUpImage", panel.UndoSprite, Color::White(),
                                      {{0.5f, 0.5f}, {0, 90}, {180, 180}});
  panel.PowerUpImage->preserveAspect = true;
  auto& body = ui::MakeText(window, "PowerUpBodyText", "", 46, Color::White(), {{0.5f, 0.5f}, {0, -230}, {720, 240}});
  body.bestFit = true;
  body.minFontSize = 28;
  panel.BodyText = &body;
  panel.BodyLocalize = &Localize(body, "TutUndoCard");

  Vec2 titleSize{640, 130};
  float titleY = size.y / 2;
  panel.TitleFill = &Outlined(window, "PowerUpTitle", {0, titleY}, titleSize, 44, 8, &outline);
  panel.TitleOutline = outline;
  auto& title = ui::MakeText(window, "PowerUpTitleText", "", 58, Color::White(),
                             {{0.5f, 0.5f}, {0, titleY}, {titleSize.x - 60, titleSize.y - 20}});
  title.bestFit = true;
  title.wrap = false;
  panel.TitleText = &title;
  panel.TitleLocalize = &Localize(title, "UndoCard");

  PowerUpPanel* p = &panel;
  eng::Image *ring = nullptr, *fill = nullptr;
  CloseButton(window, "PowerUpClose", {size.x / 2 - 40, size.y / 2 - 40}, &ring, &fill, [p] { p->Hide(); });
  panel.CloseOutline = ring;
  panel.CloseFill = fill;
  container->SetActive(false);
  return panel;
}

}  // namespace

void BuildLevelUi(GameManager& gm, GameObject* hudCanvasRoot) {
  SceneData data = SceneData::Load("game");
  SceneData levels = data["levels"], ui = levels["ui"];
  LevelSystem* lvl = gm.lvlSys.get();
  if (lvl) ConfigureLevels(*lvl, levels);

  LevelPanel& bar = BuildLevelBar(hudCanvasRoot, ui["levelBar"]);
  if (lvl) lvl->LevelPanel = &bar;

  auto* canvas = ui::MakeCanvas("Popup Canvas", ui.Int("popupSortingOrder", 10));
  auto* popupRoot = ui::Fill(canvas, "Popups");
  LevelUpPanel& levelUp = BuildLevelUpPopup(popupRoot, ui["levelUpPanel"]);
  PowerUpPanel& powerUp = BuildPowerUpPopup(popupRoot, ui["powerUpPanel"]);
  if (lvl) lvl->LevelUpPanel = &levelUp;

  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true)) {
    SceneData p = data["popups"];
    popups->LevelUpPanel = &levelUp;
    popups->PowerUpPanel = &powerUp;
    popups->EnableLevelUpPopups = p.Bool("EnableLevelUpPopups", true);
    popups->EnableDefaultThemePopups = p.Bool("EnableDefaultThemePopups", false);
  } else {
    eng::Log::Error("Level interface: no popup manager in the scene; level-ups and introductions will not show");
  }
}

}  // namespace cascade
