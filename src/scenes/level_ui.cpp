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
#include "platform/files/json_number.hpp"
#include "scenes/ui_builder.hpp"
#include "themes/theme.hpp"
#include "ui/ui_burst.hpp"
#include "popups/popup_manager.hpp"
#include "ui/power_up_panel.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

struct BurstData {
  bool enabled = true;
  int count = 14;
  float speed = 520, size = 46, lifetime = 0.9f;
  Color color{1, 0.86f, 0.35f, 1};
  Vec2 position;  // in the popup window
};
SCENE_DATA_STRUCT(BurstData, enabled, count, speed, size, lifetime, color, position)

struct LevelUpTuning {
  float shade = 0.7f;  // the level colour darkened inside its rim
  float showDuration = 0.35f;
  BurstData explosion;
};
SCENE_DATA_STRUCT(LevelUpTuning, shade, showDuration, explosion)

struct LevelBarLayout {
  float y = -290, margin = 60, badgeSize = 84, thickness = 26;
};
SCENE_DATA_STRUCT(LevelBarLayout, y, margin, badgeSize, thickness)

eng::PrefabRef MakeBurst(const BurstData& d) {
  // The settings are copied into the lambda, so the template does not depend on the caller's
  // tuning, a local that ends with BuildLevelUpPopup.
  return eng::MakePrefab("LevelUpBurst", [d](GameObject& go) {
    auto& rt = go.AddComponent<eng::RectTransform>();
    rt.SetAnchor({0.5f, 0.5f});
    rt.anchoredPosition = d.position;
    // A point, not an area: every piece starts centred on it and flies out from there.
    rt.sizeDelta = {0, 0};
    auto& burst = go.AddComponent<UiBurst>();
    burst.lifetime = d.lifetime;
    // Evenly spread with a fixed wobble: the game's random draws stay untouched.
    for (int i = 0; i < d.count; ++i) {
      // The half step keeps pieces off the exact horizontal: with 14 of them the first sits at
      // about 12.9 degrees and the rest follow every 25.7. A count of zero never enters the loop,
      // so it never divides.
      float a = 2 * std::numbers::pi_v<float> * (i + 0.5f) / d.count;
      // Cycles through 0.7, 0.85, 1, 0.775 and 0.925. The same factor scales size and speed, so
      // bigger pieces fly faster: with the defaults piece 0 is 32.2 wide at speed 364, piece 2 is
      // 46 wide at 520.
      float k = 0.7f + 0.3f * static_cast<float>((i * 7) % 5) / 4.0f;
      // Every third piece is a disc: 2, 5, 8 and 11 of the default 14.
      auto& img = ui::MakeImage(&go, "Star", i % 3 == 2 ? "circle" : "Star", d.color,
                                {{0.5f, 0.5f}, {0, 0}, {d.size * k, d.size * k}});
      img.raycastTarget = false;
      // The vertical part is cut to 0.8, so the burst spreads wider than it is tall; the last
      // value alternates in sign from piece to piece.
      burst.pieces.push_back({img.gameObject()->GetComponent<eng::RectTransform>(), &img,
                              Vec2{std::cos(a), std::sin(a) * 0.8f} * d.speed * k, (i % 2 ? 1.0f : -1.0f) * 220});
    }
  });
}

// The level system's tuning: the data overrides the component's own values.
void ConfigureLevels(LevelSystem& lvl, const SceneData& d) {
  // A present key replaces the whole list instead of merging with it. Entries that are not strings
  // or do not parse are dropped, so later colours move up a place, and an empty array leaves no
  // colours.
  if (d.Has("LevelColors")) {
    lvl.LevelColors.clear();
    for (auto& c : d.json().at("LevelColors")) {
      if (auto col = c.is_string() ? eng::ParseHexColor(c.get<std::string>()) : std::nullopt)
        lvl.LevelColors.push_back(*col);
    }
  }
  // Replaced as a whole too. A row without a numeric XP is dropped, while one without a usable
  // Level stays, with 0.
  if (d.Has("Levels")) {
    lvl.Levels.clear();
    for (auto& row : d.json().at("Levels"))
      if (row.is_object() && row.value("XP", nlohmann::json()).is_number())
        lvl.Levels.push_back({eng::NumberOr(row, "Level", 0, "Scene data Levels"),
                              eng::NumberOr(row, "XP", 0.0, "Scene data Levels")});
  }
  // PowerUps and kCardTypes run in parallel, so index i must mean the same card type in both. The
  // type's key is the prefix of its data keys.
  for (std::size_t i = 0; i < kPowerUpTypes; ++i) {
    const std::string key = kCardTypes[i].key;
    PowerUpRules& r = lvl.PowerUps[i];
    // The data can move an unlock level but not introduce one: a type whose table entry is 0
    // ignores the key.
    if (kCardTypes[i].unlockLevel > 0) d.Override(key + "UnlockLevel", r.unlockLevel);
    if (kCardTypes[i].dealt || kCardTypes[i].dealtForDiamonds) {
      d.Override(key + "SpawnInPoints", r.spawnInPoints);
      d.Override(key + "Percentage", r.percentage);
    }
    d.Override(key + "Icon", r.icon);
  }
  d.Override("infiniteStartLevel", lvl.infiniteStartLevel);
  d.Override("incrementScore", lvl.incrementScore);
  d.Override("CurrentLevel", lvl.CurrentLevel);
  d.Override("XPCount", lvl.XPCount);
  d.Override("levelUpAdTimer", lvl.levelUpAdTimer);
  d.Override("TestMode", lvl.TestMode);
  // The enabled flag is not part of the loop above; here the data can switch it for this one type
  // only.
  d.Override("EnableBombCard", lvl.Rules(CardType::Bomby).enabled);
}

// A node spanning its parent's width less the margins, centred on the anchor's height.
GameObject* Across(GameObject* parent, const std::string& name, float anchorY, float y, float left, float right,
                   float height) {
  auto* go = ui::Node(parent, name, {{0.5f, anchorY}, {0, y}, {0, height}});
  auto* rt = go->GetComponent<eng::RectTransform>();
  // Once the anchors span the parent, sizeDelta.x is relative to the parent's width, so position
  // and size are set again after this call. In a parent 1000 wide, left 100 and right 40 give x =
  // 30 and a width of 860, which runs from 100 to 960.
  rt->SetAnchors({0, anchorY}, {1, anchorY});
  rt->anchoredPosition = {(left - right) / 2, y};
  rt->sizeDelta = {-(left + right), height};
  return go;
}

LevelPanel& BuildLevelBar(GameObject* root, const SceneData& d) {
  const auto l = d.As<LevelBarLayout>();
  const float badge = l.badgeSize;
  // As wide as the screen allows, whatever its shape.
  auto* bar = Across(root, "LevelBar", 1, l.y, l.margin, l.margin, badge);
  auto& panel = bar->AddComponent<LevelPanel>();
  d.Override("damping", panel.damping);
  // The track runs from badge centre to badge centre, its square ends under
  // the badges; the fill starts at the left badge's rim.
  auto& bg = Across(bar, "LevelProgressBackground", 0.5f, 0, badge / 2, badge / 2, l.thickness)
                 ->AddComponent<eng::Image>();
  bg.sprite = "white";
  bg.raycastTarget = false;
  panel.ProgressBackground = &bg;
  // With a badge of 84 the track is inset by 42, the badge's centre, and the fill by 78, so the
  // fill begins 6 units under the badge's edge. Its height is 26 - 10 = 16, leaving 5 units of
  // track visible above and below.
  auto progress = ui::MakeProgress(Across(bar, "LevelProgress", 0.5f, 0, badge - 6, badge - 6, l.thickness - 10),
                                   "white");
  // Starts empty without telling listeners that the value changed.
  progress.slider.SetValueWithoutNotify(0);
  panel.Progress = &progress.slider;
  panel.ProgressImage = &progress.fill;

  // Builds one badge and writes its ring and number straight into the panel's fields, passed by
  // reference; the inner disc is returned for BadgeFills. A badge of 84 gets a disc of 68, so the
  // ring shows 8 units wide all round.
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
    // Long level numbers shrink to the badge instead of breaking onto a second line.
    number->bestFit = true;
    number->wrap = false;
    return &inner;
  };
  // Made after the track and the fill, so the badges cover their ends. Anchored at 0 and 1 and
  // moved in by half a badge, they sit flush with the bar's two ends. The current level's disc
  // comes first in BadgeFills.
  panel.BadgeFills.push_back(makeBadge("LevelCurrentBadge", 0, badge / 2, panel.CurrentImage, panel.CurrentLevel));
  panel.BadgeFills.push_back(makeBadge("LevelNextBadge", 1, -badge / 2, panel.NextImage, panel.NextLevel));
  return panel;
}

// The ring of a round close control and its inner disc, for theming.
void CloseParts(ui::Nodes& nodes, const std::string& name, eng::Ref<eng::Image>& ring, eng::Ref<eng::Image>& fill) {
  auto& go = nodes.Object(name);
  ring = go.GetComponent<eng::Image>();
  // Without a child named Fill, fill is left as it was.
  if (auto* f = go.transform().Find("Fill")) fill = f->gameObject()->GetComponent<eng::Image>();
}

LevelUpPanel& BuildLevelUpPopup(GameObject* canvas, const SceneData& d) {
  ui::Nodes nodes;
  ui::PopupFrame frame;
  // MakePopup fills nodes and frame, so it has to run before the lookups below, which find the
  // window's parts by name.
  auto& panel = ui::MakePopup(canvas, d, nodes, &LevelUpPanel::Hide, &frame);
  const auto tuning = d.As<LevelUpTuning>();
  panel.Container = frame.container;
  panel.TitleText = frame.title;
  panel.BodyImage = &nodes.Get<eng::Image>("LevelUpBody");
  panel.BodyBorder = &nodes.Get<eng::Image>("LevelUpBodyOutline");
  // The level colour darkened inside a rim of it, so light colours keep the texts readable.
  ui::Shade(nodes.Get<eng::Image>("LevelUpShade"), *panel.BodyImage, {tuning.shade, tuning.shade, tuning.shade, 1});
  panel.IconBorder = &nodes.Get<eng::Image>("LevelUpIconBorder");
  panel.PowerUpIcon = &nodes.Get<eng::Image>("LevelUpIcon");
  panel.LevelNumber = &nodes.Get<eng::Text>("LevelUpLevelNumber");
  panel.PowerUpText = &nodes.Get<eng::Text>("LevelUpCardName");
  panel.PowerUpName = &ui::Localize(*panel.PowerUpText, "", true);
  panel.BodyText = &nodes.Get<eng::Text>("LevelUpBodyText");
  CloseParts(nodes, "LevelUpClose", panel.CloseOutline, panel.CloseFill);
  if (auto* icon = nodes.Object("LevelUpClose").transform().Find("Icon"))
    panel.CloseIcon = icon->gameObject()->GetComponent<eng::Image>();
  // The same factor as the tint above, so the panel and the shade image agree on how dark the body
  // is.
  panel.BodyShade = tuning.shade;

  // The window pops in; the celebration starts as it settles.
  auto& anim = frame.window->AddComponent<eng::Animator>();
  // An empty state used as the default: it has no tracks to move the window, and it keeps the show
  // clip, with the burst at its end, from running until that state is played.
  eng::AnimClip idle;
  idle.name = "LevelUp Idle";
  anim.AddState(idle);
  eng::AnimClip show;
  // The name comes from the panel, so the state it asks for and the one added here cannot drift
  // apart.
  show.name = panel.ShowState;
  show.duration = tuning.showDuration;
  // Key times are fractions of the duration, so the curve keeps its shape when the data changes
  // it. At 0.35 seconds the window overshoots to 1.05 at 0.245 and settles to 1 at the end, while
  // it is fully opaque from about 0.16.
  float t = show.duration;
  show.tracks = {{eng::AnimChannel::Scale, {{0, 0.6f}, {0.7f * t, 1.05f}, {t, 1}}},
                 {eng::AnimChannel::Alpha, {{0, 0}, {0.45f * t, 1}}}};
  LevelUpPanel* p = &panel;
  show.onEnd = [p] { p->PlayExplosion(); };
  anim.AddState(show);
  anim.SetDefaultState("LevelUp Idle");
  panel.anim = &anim;
  // Celebrations fly behind the texts.
  panel.ExplosionParent = &nodes.Object("LevelUpBurstLayer");
  // When the burst is disabled no template is made and the panel's field keeps its initial value.
  if (tuning.explosion.enabled) panel.ExplosionTemplate = MakeBurst(tuning.explosion);
  // Hidden only after everything is wired; the popup starts closed.
  frame.container->SetActive(false);
  return panel;
}

PowerUpPanel& BuildPowerUpPopup(GameObject* canvas, const SceneData& d) {
  ui::Nodes nodes;
  ui::PopupFrame frame;
  auto& panel = ui::MakePopup(canvas, d, nodes, &PowerUpPanel::Hide, &frame);
  panel.Container = frame.container;
  panel.BodyFill = &nodes.Get<eng::Image>("PowerUpBody");
  panel.BodyOutline = &nodes.Get<eng::Image>("PowerUpBodyOutline");
  panel.PowerUpImage = &nodes.Get<eng::Image>("PowerUpImage");
  // The undo picture is the starting sprite.
  panel.PowerUpImage->sprite = panel.UndoSprite;
  panel.CardBody = &nodes.Get<eng::Image>("PowerUpCard");
  panel.CardBorder = &nodes.Get<eng::Image>("PowerUpCardBorder");
  panel.CardNumber = &nodes.Get<eng::Text>("PowerUpCardNumber");
  // The text and its localizer are two components of one node, so both lookups use the same name.
  panel.BodyText = &nodes.Get<eng::Text>("PowerUpBodyText");
  panel.BodyLocalize = &nodes.Get<eng::LocalizedText>("PowerUpBodyText");
  panel.TitleFill = &nodes.Get<eng::Image>("PowerUpTitle");
  panel.TitleOutline = &nodes.Get<eng::Image>("PowerUpTitleOutline");
  panel.TitleText = frame.title;
  panel.TitleLocalize = &nodes.Get<eng::LocalizedText>("PowerUpTitleText");
  CloseParts(nodes, "PowerUpClose", panel.CloseOutline, panel.CloseFill);
  if (auto* icon = nodes.Object("PowerUpClose").transform().Find("Icon"))
    panel.CloseIcon = icon->gameObject()->GetComponent<eng::Image>();
  frame.container->SetActive(false);
  return panel;
}

}  // namespace

// Works without a level system: the bar and popups are still built, but nothing is tuned and no
// level system is linked to them. Absent data sections read as empty, so the layouts then use
// their struct defaults.
void BuildLevelUi(GameManager& gm, GameObject* hudCanvasRoot, const SceneData& data) {
  SceneData levels = data["levels"], ui = levels["ui"];
  LevelSystem* lvl = gm.lvlSys.get();
  if (lvl) ConfigureLevels(*lvl, levels);

  LevelPanel& bar = BuildLevelBar(hudCanvasRoot, ui["levelBar"]);
  if (lvl) lvl->LevelPanel = &bar;

  // Both popups share one canvas, separate from the HUD's, with its own settings.
  auto* popupRoot = ui::Fill(ui::MakeCanvas(ui["popupCanvas"]), "Popups");
  LevelUpPanel& levelUp = BuildLevelUpPopup(popupRoot, ui["levelUpPanel"]);
  PowerUpPanel& powerUp = BuildPowerUpPopup(popupRoot, ui["powerUpPanel"]);
  if (lvl) lvl->LevelUpPanel = &levelUp;

  // The popup manager has to exist before this call, since it is looked up once here. Its switches
  // come from the scene's top-level popups section, not from levels.
  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true)) {
    SceneData p = data["popups"];
    popups->LevelUpPanel = &levelUp;
    popups->PowerUpPanel = &powerUp;
    p.Override("EnableLevelUpPopups", popups->EnableLevelUpPopups);
    p.Override("EnableDefaultThemePopups", popups->EnableDefaultThemePopups);
  } else {
    eng::Log::Error("Level interface: no popup manager in the scene; level-ups and introductions will not show");
  }
}

}  // namespace cascade
