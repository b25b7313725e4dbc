// The themed parts of both scenes: the theme list and its locked-theme panel,
// the theme unlock popup, the background decoration, the banner strip, and
// the HUD's aspect targets.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/ui.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/ui_burst.hpp"
#include "themes/theme_components.hpp"
#include "themes/theme_panels.hpp"
#include "themes/theme_selector.hpp"
#include "themes/ui_module.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

constexpr Color kWhite = Color::White();

// Stops a decorative image from taking touches meant for the button under it. It returns the same
// image, so the call can wrap MakeImage.
eng::Image& Quiet(eng::Image& image) {
  image.raycastTarget = false;
  return image;
}

}  // namespace

namespace {

// ---------------------------------------------------------------- effects


void RegisterEffects() {
  // BuildThemeUi calls this each time it runs, so the name is looked up first and the template is
  // registered once.
  if (Templates::Find("ThemeUnlockSparkle")) return;
  Templates::Register("ThemeUnlockSparkle", eng::MakePrefab("ThemeUnlockSparkle", [](GameObject& go) {
                        auto& rt = go.AddComponent<eng::RectTransform>();
                        rt.SetAnchor({0.5f, 0.5f});
                        rt.sizeDelta = {0, 0};
                        auto& fx = go.AddComponent<UiBurst>();
                        fx.lifetime = 1.1f;
                        const int count = 18;
                        for (int i = 0; i < count; ++i) {
                          // The 18 sparks stand 20 degrees apart, and the quarter step turns the
                          // whole ring by 5: spark 0 points to 5 degrees, spark 1 to 25.
                          float a = 2 * std::numbers::pi_v<float> * (i + 0.25f) / count;
                          // A fixed scatter instead of random numbers: (i * 5) % 7 runs 0, 5, 3,
                          // 1, 6, 4, 2 and repeats, so k jumps about between 0.6 and 1. Spark 0
                          // gets 0.6, spark 1 about 0.93, spark 4 gets 1.
                          float k = 0.6f + 0.4f * static_cast<float>((i * 5) % 7) / 6.0f;
                          Color tint = i % 3 == 0 ? Color{1, 0.85f, 0.35f, 1} : kWhite;
                          auto& img = Quiet(ui::MakeImage(&go, "Spark", i % 2 ? "Star" : "circle", tint,
                                                          {{0.5f, 0.5f}, {0, 0}, {40 * k, 40 * k}}));
                          // The same k scales the size and the vector, so larger sparks get longer
                          // ones: k = 0.6 gives a spark of 24 with a vector of 258, k = 1 gives 40
                          // and 430. Stars and circles take opposite signs in the last value.
                          fx.pieces.push_back({img.gameObject()->GetComponent<eng::RectTransform>(), &img,
                                               Vec2{std::cos(a), std::sin(a)} * 430 * k, (i % 2 ? 1.0f : -1.0f) * 200});
                        }
                      }));
}

// ---------------------------------------------------------------- theme list

struct UnlockTuning {
  float showDuration = 0.4f;         // a theme won by a goal
  float defaultShowDuration = 0.25f;  // a free one
};
// Lists the fields that As<UnlockTuning>() reads from the popup's data below; a new field has to
// be named here as well.
SCENE_DATA_STRUCT(UnlockTuning, showDuration, defaultShowDuration)

// A square tile with the theme's picture, and its name under it.
eng::PrefabRef MakeItemTemplate(Vec2 cell, float nameSize) {
  return eng::MakePrefab("ThemeItem", [cell, nameSize](GameObject& go) {
    auto& rt = go.AddComponent<eng::RectTransform>();
    rt.sizeDelta = cell;
    const float side = std::min(cell.x, cell.y);
    // The tile is pushed to the top of the cell and the rest is left for the name. A cell of 200
    // by 260 gives side 200 and a centre 30 up, so the tile runs from 130 down to -70 and leaves a
    // band of 60.
    const Vec2 tileAt{0, (cell.y - side) / 2}, tile{side, side};
    // The plate is what takes the touch; faint so a locked item is still a tile.
    auto& plate = go.AddComponent<eng::Image>();
    plate.sprite = "ThemeTile";
    plate.color = {1, 1, 1, 0.07f};
    ui::FollowTheme(plate);
    go.AddComponent<eng::Button>();
    auto& item = go.AddComponent<ThemePanelItem>();
    // Made from back to front: glow, picture, border, lock. The glow is 1.16 of the tile and shows
    // around it, while the picture at 0.9 stays inside the border at 0.96.
    item.SelectGlow = &ui::FollowTheme(
        Quiet(ui::MakeImage(&go, "SelectGlow", "ThemeTileGlow", kWhite, {{0.5f, 0.5f}, tileAt, tile * 1.16f})));
    item.ThemeIcon = &Quiet(ui::MakeImage(&go, "ThemeIcon", "", kWhite, {{0.5f, 0.5f}, tileAt, tile * 0.9f}));
    item.Border = &Quiet(ui::MakeImage(&go, "Border", "ThemeTileBorder", kWhite, {{0.5f, 0.5f}, tileAt, tile * 0.96f}));
    item.LockIcon = &Quiet(ui::MakeImage(&go, "LockIcon", "Lock", kWhite, {{0.5f, 0.5f}, tileAt, tile * 0.34f}));
    const float band = cell.y - side;
    // A square or wide cell has no room below the tile. It gets no name, and item.Name and
    // item.NameLocalize stay unassigned.
    if (band > 1) {
      auto& name = ui::MakeText(&go, "Name", "", nameSize, kWhite, {{0.5f, 0.5f}, {0, -side / 2}, {cell.x + 30, band}});
      name.bestFit = true;
      // A long name may shrink to 60 percent of its size, so 38 goes down to 22.8 at the least.
      name.minFontSize = nameSize * 0.6f;
      item.Name = &name;
      auto& term = name.gameObject()->AddComponent<eng::LocalizedText>();
      term.SetTarget(&name);
      item.NameLocalize = &term;
    }
  });
}

// Over the board's top part stay the title and the counter; the board shows
// through, so every pick is seen on the real game at once.
GameObject* BuildThemeList(GUIMan& hud, GameObject* canvas, const SceneData& d) {
  ui::Nodes nodes;
  // Fills nodes, so it has to come before the lookups by name below.
  auto* container = ui::BuildNode(canvas, d["list"], nodes);
  const auto layout = d.Get<ui::GridLayout>("grid");
  auto& panel = ui::MakeGridPanel<ThemesPanel>(nodes, "Themes", layout,
                                               MakeItemTemplate(layout.cellSize, d.Has("nameSize") ? d.Get<float>("nameSize") : 38));
  panel.Scroll = nodes.Object("ThemesScroll").GetComponent<eng::ScrollRect>();
  if (auto* hint = nodes.Find("ThemesScrollHint")) {
    panel.ScrollHint = hint;
    hint->SetActive(false);
  }

  GUIMan* h = &hud;
  // Closing goes through the HUD, which is given both the panel and its container just below.
  nodes.OnClick("ThemesPlayButton", [h] { h->CloseThemeUI(); });
  hud.ThemesPanel = &panel;
  hud.ThemesContainer = container;
  return container;
}

// ---------------------------------------------------------------- locked theme

// The window swallows its own touches, so only the dim around it closes.
void BuildLockedPanel(GUIMan& hud, GameObject* canvas, const SceneData& d) {
  ui::Nodes nodes;
  auto& panel = ui::MakePopup(canvas, d, nodes, &ThemeLockedPanel::Close);
  panel.ThemeIcon = &nodes.Get<eng::Image>("ThemeLockedIcon");
  panel.RequirementLocalize = &nodes.Get<eng::LocalizedText>("ThemeLockedRequirement");
  panel.ProgressSlider = &nodes.Get<eng::Slider>("ThemeLockedProgress");
  panel.UnlockProgress = &nodes.Get<eng::Text>("ThemeLockedProgressText");
  // The purchase control is optional: without its node, BuyButton and BuyPrice stay unassigned.
  if (nodes.Find("ThemeLockedBuy")) {
    // The handler holds a Ref and tests it, so a press does nothing if the panel no longer exists.
    panel.BuyButton = &nodes.OnClick("ThemeLockedBuy", [p = eng::Ref<ThemeLockedPanel>(&panel)] {
      if (p) p->Buy();
    });
    panel.BuyPrice = &nodes.Get<eng::Text>("ThemeLockedBuyPrice");
  }
  hud.ThemeLockedPanel = &panel;
}

// ---------------------------------------------------------------- unlock popup

ThemeUnlockPanel& BuildUnlockPopup(GameObject* canvas, const SceneData& d) {
  ui::Nodes nodes;
  ui::PopupFrame frame;
  auto& panel = ui::MakePopup(canvas, d, nodes, &ThemeUnlockPanel::Hide, &frame);
  ThemeUnlockPanel* p = &panel;
  panel.Container = frame.container;
  panel.VFXContainer = &nodes.Object("ThemeUnlockVFX");
  panel.Icon = &nodes.Get<eng::Image>("ThemeUnlockIcon");
  panel.Objective = &nodes.Get<eng::Text>("ThemeUnlockObjective");
  // The text and its localization sit on one node. A text node gets a LocalizedText only when its
  // data has a "term", so the objective and the name both need one.
  panel.ObjectiveLocalize = &nodes.Get<eng::LocalizedText>("ThemeUnlockObjective");
  panel.Name = &nodes.Get<eng::Text>("ThemeUnlockName");
  panel.NameLocalize = &nodes.Get<eng::LocalizedText>("ThemeUnlockName");
  panel.Progress = &nodes.Get<eng::Text>("ThemeUnlockProgress");
  panel.applyThemeBtn = &nodes.OnClick("ThemeUnlockApply", [p] { p->ApplyTheme(); });

  const auto tuning = d.As<UnlockTuning>();
  auto& anim = frame.root->AddComponent<eng::Animator>();
  // The idle state has no tracks and is the default below, so neither show animation starts by
  // itself; they have to be played by name.
  eng::AnimClip idle;
  idle.name = "ThemeUnlock Idle";
  anim.AddState(idle);
  for (auto [name, t] : {std::pair<const char*, float>{"ThemeUnlock", tuning.showDuration},
                         {"ThemeUnlockDefault", tuning.defaultShowDuration}}) {
    eng::AnimClip show;
    show.name = name;
    // Both shows share one set of curves, with key times given as parts of t. At 0.4 seconds the
    // scale passes 1.06 at 0.28 and settles at 1 at 0.4, while the alpha is full at 0.18. At 0.25
    // seconds the same points come at 0.175, 0.25 and about 0.11.
    show.duration = t;
    show.tracks = {{eng::AnimChannel::Scale, {{0, 0.6f}, {0.7f * t, 1.06f}, {t, 1}}},
                   {eng::AnimChannel::Alpha, {{0, 0}, {0.45f * t, 1}}}};
    anim.AddState(show);
  }
  anim.SetDefaultState("ThemeUnlock Idle");
  frame.container->SetActive(false);
  return panel;
}

// ---------------------------------------------------------------- decoration

void BuildWorldDecal() {
  // No sprite is set on the art here. The modifier on the parent object is given the renderer
  // through its SpriteRenderers list, so art left out of that list would be out of its reach.
  auto* go = eng::engine().CreateObject("BackgroundDecal");
  auto& mod = go->AddComponent<BackgroundDecalModifier>();
  auto* art = eng::engine().CreateObject("Decal", &go->transform());
  auto& sr = art->AddComponent<eng::SpriteRenderer>();
  sr.size = {10.8f, 19.2f};
  // Far below the default order, so that the decoration stays behind the board's sprites.
  sr.sortingOrder = -100;
  sr.color = {1, 1, 1, 0.07f};
  ThemeFG(sr);
  mod.SpriteRenderers.push_back(&sr);
}

}  // namespace

void BuildBannerBackground() {
  auto* go = eng::engine().CreateObject("BannerBackground");
  go->tag = "BannerBackground";
  go->AddComponent<eng::Canvas>().sortingOrder = 2;
  auto& scaler = go->AddComponent<eng::CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 1;  // as tall on a tablet as on a phone
  go->AddComponent<BannerBackgroundDontDestroy>();
  // The strip under the advert banner, along the bottom edge.
  auto* strip = eng::engine().CreateObject("Strip", &go->transform());
  auto& rt = strip->AddComponent<eng::RectTransform>();
  // Anchored to both bottom corners with no extra width, the strip is as wide as the canvas. The
  // pivot on its lower edge makes the height of 84 grow upward from the screen's edge.
  rt.SetAnchors({0, 0}, {1, 0});
  rt.pivot = {0.5f, 0};
  rt.sizeDelta = {0, 84};
  auto& img = strip->AddComponent<eng::Image>();
  img.sprite = "BannerStrip";
  img.raycastTarget = false;
}

void BuildMenuDecal() {
  // The canvas counterpart of BuildWorldDecal: the same modifier, given an Image instead of a
  // sprite renderer. Order -1 puts it behind canvases of order 0 and above.
  auto* canvas = ui::MakeCanvas("Decal Canvas", -1);
  auto& mod = canvas->AddComponent<BackgroundDecalModifier>();
  auto& img = Quiet(ui::MakeImage(ui::Fill(canvas, "Root"), "Decal", "", {1, 1, 1, 0.07f},
                                  {{0.5f, 0.5f}, {0, 0}, {1080, 1920}}));
  ThemeFG(img);
  mod.Images.push_back(&img);
}

// Needs the HUD, the game manager and the popup manager to exist already, since it looks them up
// or fills their fields but creates none of them.
void BuildThemeUi(GameManager& gm, GUIMan& hud, GameObject* hudRoot, const SceneData& data) {
  SceneData themes = data["themes"];
  RegisterEffects();
  BuildWorldDecal();
  BuildBannerBackground();

  // On the HUD canvas, over its menus, so that it scales as the HUD does.
  auto* canvasObj = hudRoot->transform().parent() ? hudRoot->transform().parent()->gameObject() : hudRoot;
  BuildThemeList(hud, canvasObj, themes);
  // Built after the list on the same canvas, so it is the later sibling and lies over the tile
  // that opened it.
  BuildLockedPanel(hud, canvasObj, themes["locked"]);
  // This popup has a canvas of its own, so its place among the other layers comes from the
  // "popupCanvas" data and not from the HUD.
  ThemeUnlockPanel& unlock = BuildUnlockPopup(ui::MakeCanvas(themes["popupCanvas"]), themes["unlock"]);
  // The search takes in inactive objects too. Without a manager the rest of the theme interface is
  // still built, and only the link to the unlock popup is missing.
  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true))
    popups->ThemeUnlockPanel = &unlock;
  else
    eng::Log::Error("Theme interface: no popup manager in the scene; theme unlocks will not show");

  // What the screen aspect adjusts, and what the theme UI hides.
  hud.mainCanvas = canvasObj->GetComponent<eng::Canvas>();
  hud.gamePanel = hudRoot->GetComponent<eng::RectTransform>();
  // The slot is optional, and gm must have it assigned before this call, or hud.multiplierAlt is
  // left unset.
  if (gm.cardMultiplierSlotAlt) hud.multiplierAlt = gm.cardMultiplierSlotAlt->gameObject();
  // The HUD root is listed and not the canvas above it: the theme list is a child of that canvas
  // and would disappear along with it.
  hud.BackgroundUI.push_back(hudRoot);
}

}  // namespace cascade
