// The themed parts of both scenes: the theme list and its locked-theme panel,
// the theme unlock popup, the background decoration, the banner strip, the
// theme button of the pause menu, and the HUD's aspect targets.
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
#include "ui/popup_manager.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

constexpr Color kWhite = Color::White();

eng::LocalizedText& Localize(eng::Text& text, const std::string& term) {
  auto& l = text.gameObject()->AddComponent<eng::LocalizedText>();
  l.SetTarget(&text);
  l.SetTerm(term);
  return l;
}

eng::Image& Quiet(eng::Image& image) {
  image.raycastTarget = false;
  return image;
}

}  // namespace

namespace {

// ---------------------------------------------------------------- effects


void RegisterEffects() {
  if (Templates::Find("ThemeUnlockSparkle")) return;
  Templates::Register("ThemeUnlockSparkle", eng::MakePrefab("ThemeUnlockSparkle", [](GameObject& go) {
                        auto& rt = go.AddComponent<eng::RectTransform>();
                        rt.SetAnchor({0.5f, 0.5f});
                        rt.sizeDelta = {0, 0};
                        auto& fx = go.AddComponent<UiBurst>();
                        fx.lifetime = 1.1f;
                        const int count = 18;
                        for (int i = 0; i < count; ++i) {
                          float a = 2 * std::numbers::pi_v<float> * (i + 0.25f) / count;
                          float k = 0.6f + 0.4f * static_cast<float>((i * 5) % 7) / 6.0f;
                          Color tint = i % 3 == 0 ? Color{1, 0.85f, 0.35f, 1} : kWhite;
                          auto& img = Quiet(ui::MakeImage(&go, "Spark", i % 2 ? "Star" : "circle", tint,
                                                          {{0.5f, 0.5f}, {0, 0}, {40 * k, 40 * k}}));
                          fx.pieces.push_back({img.gameObject()->GetComponent<eng::RectTransform>(), &img,
                                               Vec2{std::cos(a), std::sin(a)} * 430 * k, (i % 2 ? 1.0f : -1.0f) * 200});
                        }
                      }));
}

// ---------------------------------------------------------------- theme list

eng::PrefabRef MakeItemTemplate(Vec2 cell) {
  return eng::MakePrefab("ThemeItem", [cell](GameObject& go) {
    auto& rt = go.AddComponent<eng::RectTransform>();
    rt.sizeDelta = cell;
    // The plate is what takes the touch; faint so a locked item is still a tile.
    auto& plate = go.AddComponent<eng::Image>();
    plate.sprite = "ThemeTile";
    plate.color = {1, 1, 1, 0.07f};
    auto& plateModule = go.AddComponent<UIModule>();
    plateModule.componentType = UIModule::ComponentType::image;
    plateModule.dynamicUI = true;
    go.AddComponent<eng::Button>();
    auto& item = go.AddComponent<ThemePanelItem>();
    auto& glow = Quiet(ui::MakeImage(&go, "SelectGlow", "ThemeTileGlow", kWhite,
                                     {{0.5f, 0.5f}, {0, 0}, {cell.x * 1.16f, cell.y * 1.16f}}));
    auto& glowModule = glow.gameObject()->AddComponent<UIModule>();
    glowModule.componentType = UIModule::ComponentType::image;
    glowModule.dynamicUI = true;
    item.SelectGlow = &glow;
    item.ThemeIcon = &Quiet(ui::MakeImage(&go, "ThemeIcon", "", kWhite, {{0.5f, 0.5f}, {0, 0}, cell * 0.9f}));
    item.Border = &Quiet(ui::MakeImage(&go, "Border", "ThemeTileBorder", kWhite, {{0.5f, 0.5f}, {0, 0}, cell * 0.96f}));
    item.LockIcon = &Quiet(ui::MakeImage(&go, "LockIcon", "Lock", kWhite, {{0.5f, 0.5f}, {0, 0}, cell * 0.34f}));
  });
}

GameObject* BuildThemeList(GUIMan& hud, GameObject* canvas, const SceneData& d) {
  auto* container = ui::Fill(canvas, "ThemesContainer");
  // Over the board's top part stay the title and the counter; the board shows
  // through, so every pick is seen on the real game at once.
  auto& title = ThemeFG(ui::MakeText(container, "ThemesTitle", "Themes", 76, kWhite, {{0.5f, 1}, {0, -95}, {900, 100}}));
  Localize(title, "Themes");

  // The sheet's top is sheetHeight above the screen's bottom; it runs on below
  // the screen so that its lower corners never show.
  float sheetH = d.Float("sheetHeight", 1100), below = 300;
  Vec2 sheetSize{1140, sheetH + below};
  auto* sheet = ui::Node(container, "ThemesSheet", {{0.5f, 0}, {0, sheetH - sheetSize.y / 2}, sheetSize});
  ThemeBG(ui::MakeImage(sheet, "ThemesSheetBody", "ThemeSheet", kWhite, {{0.5f, 0.5f}, {0, 0}, sheetSize}));
  Quiet(ThemeFG(ui::MakeImage(sheet, "ThemesSheetTone", "ThemeSheet", {1, 1, 1, 0.07f}, {{0.5f, 0.5f}, {0, 0}, sheetSize})));
  Quiet(ThemeFG(ui::MakeImage(sheet, "ThemesSheetHandle", "rounded", {1, 1, 1, 0.3f}, {{0.5f, 1}, {0, -22}, {130, 12}})));

  Vec2 cell = d.V2("cellSize", {270, 270});
  float viewH = d.Float("viewportHeight", 650);
  // The list: the counter over the scrolling grid.
  auto* panelObj = ui::Node(sheet, "ThemesPanel", {{0.5f, 1}, {0, -(110 + viewH) / 2}, {1080, 110 + viewH}});
  auto& panel = panelObj->AddComponent<ThemesPanel>();
  auto& counter = ui::MakeText(panelObj, "ThemesUnlockText", "0/0", 46, {1, 1, 1, 0.75f},
                               {{0.5f, 1}, {0, -70}, {600, 60}});
  counter.richText = true;
  panel.UnlockText = &ThemeFG(counter);

  auto* view = ui::Node(panelObj, "ThemesScroll", {{0.5f, 1}, {0, -110 - viewH / 2}, {960, viewH}});
  view->AddComponent<eng::Image>().color = Color::Clear();  // catches drags between items
  view->AddComponent<eng::RectMask2D>();
  auto& scroll = view->AddComponent<eng::ScrollRect>();
  auto* content = eng::engine().CreateObject("ThemesContent", &view->transform());
  auto& contentRect = content->AddComponent<eng::RectTransform>();
  contentRect.SetAnchors({0, 1}, {1, 1});
  contentRect.pivot = {0.5f, 1};
  contentRect.sizeDelta = {0, viewH};
  auto& grid = content->AddComponent<eng::GridLayoutGroup>();
  grid.cellSize = cell;
  grid.spacing = d.V2("spacing", {45, 45});
  grid.padding = {22, 22, 34, 34};
  grid.constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
  grid.constraintCount = 3;
  scroll.content = &contentRect;
  scroll.horizontal = false;
  panel.Content = &contentRect;
  panel.ItemGrid = &grid;
  panel.ItemTemplate = MakeItemTemplate(cell);

  GUIMan* h = &hud;
  auto& play = ui::MakeButton(sheet, "ThemesPlayButton", kWhite, "Play", "PLAY",
                              {{0.5f, 1}, {0, -110 - viewH - 110}, {560, 150}}, [h] { h->CloseThemeUI(); });
  if (auto* caption = play.transform().Find("Caption")) Localize(*caption->gameObject()->GetComponent<eng::Text>(), "Play");
  ThemeButton(play, ButtonRole::play);

  hud.ThemesPanel = &panel;
  hud.ThemesContainer = container;
  return container;
}

// ---------------------------------------------------------------- locked theme

void BuildLockedPanel(GUIMan& hud, GameObject* canvas) {
  auto* root = ui::Fill(canvas, "ThemeLockedPanel");
  auto& panel = root->AddComponent<ThemeLockedPanel>();
  ThemeLockedPanel* p = &panel;
  auto& dim = ui::MakeImage(root, "ThemeLockedDim", "white", {0, 0, 0, 0.55f}, {{0.5f, 0.5f}, {0, 0}, {4000, 4000}});
  dim.gameObject()->AddComponent<eng::Button>().onClick.Subscribe([p] { p->Close(); }, p);
  Vec2 size{820, 860};
  auto* window = ui::Node(root, "ThemeLockedWindow", {{0.5f, 0.5f}, {0, 40}, size});
  // The window swallows its own touches, so only the dim around it closes.
  ThemeBG(ui::MakeImage(window, "ThemeLockedBody", "ThemeTile", kWhite, {{0.5f, 0.5f}, {0, 0}, size}));
  Quiet(ThemeFG(ui::MakeImage(window, "ThemeLockedTone", "ThemeTile", {1, 1, 1, 0.07f}, {{0.5f, 0.5f}, {0, 0}, size})));
  auto& icon = Quiet(ui::MakeImage(window, "ThemeLockedIcon", "", kWhite, {{0.5f, 1}, {0, -200}, {300, 300}}));
  panel.ThemeIcon = &icon;
  Quiet(ThemeFG(ui::MakeImage(window, "ThemeLockedLock", "Lock", {1, 1, 1, 0.95f}, {{0.5f, 1}, {110, -310}, {90, 90}})));
  auto& rule = ThemeFG(ui::MakeText(window, "ThemeLockedRequirement", "", 50, kWhite, {{0.5f, 1}, {0, -440}, {720, 130}}));
  rule.bestFit = true;
  rule.minFontSize = 28;
  panel.RequirementLocalize = &Localize(rule, "ThemeGames");

  auto* sliderObj = ui::Node(window, "ThemeLockedProgress", {{0.5f, 1}, {0, -550}, {600, 34}});
  Quiet(ThemeFG(ui::MakeImage(sliderObj, "Track", "rounded", {1, 1, 1, 0.2f}, {{0.5f, 0.5f}, {0, 0}, {600, 34}})));
  auto& slider = sliderObj->AddComponent<eng::Slider>();
  slider.interactable = false;
  slider.disabledColor = kWhite;
  auto* fillArea = ui::Fill(sliderObj, "Fill Area");
  auto* fillObj = ui::Fill(fillArea, "Fill");
  auto* fillRect = fillObj->GetComponent<eng::RectTransform>();
  fillRect->SetAnchors({0, 0}, {0, 1});
  auto& fill = fillObj->AddComponent<eng::Image>();
  fill.sprite = "rounded";
  fill.raycastTarget = false;
  ThemeFG(fill);
  slider.fillRect = fillRect;
  panel.ProgressSlider = &slider;
  panel.UnlockProgress = &ThemeFG(ui::MakeText(window, "ThemeLockedProgressText", "0 / 0", 42, {1, 1, 1, 0.8f},
                                               {{0.5f, 1}, {0, -620}, {600, 60}}));

  auto& ok = ui::MakeButton(window, "ThemeLockedClose", kWhite, "", "OK", {{0.5f, 0}, {0, 100}, {400, 120}},
                            [p] { p->Close(); });
  ThemeButton(ok, ButtonRole::play);
  hud.ThemeLockedPanel = &panel;
}

// ---------------------------------------------------------------- unlock popup

ThemeUnlockPanel& BuildUnlockPopup(GameObject* canvas) {
  auto* root = ui::Fill(canvas, "ThemeUnlockPanel");
  auto& panel = root->AddComponent<ThemeUnlockPanel>();
  ThemeUnlockPanel* p = &panel;
  auto* container = ui::Fill(root, "ThemeUnlockContainer");
  panel.Container = container;
  ui::MakeImage(container, "ThemeUnlockDim", "white", {0, 0, 0, 0.62f}, {{0.5f, 0.5f}, {0, 0}, {4000, 4000}});
  Vec2 size{860, 1060};
  auto* window = ui::Node(container, "ThemeUnlockWindow", {{0.5f, 0.5f}, {0, 20}, size});
  Quiet(ThemeFG(ui::MakeImage(window, "ThemeUnlockOutline", "ThemeTile", kWhite,
                              {{0.5f, 0.5f}, {0, 0}, {size.x + 16, size.y + 16}})));
  ThemeBG(ui::MakeImage(window, "ThemeUnlockBody", "ThemeTile", kWhite, {{0.5f, 0.5f}, {0, 0}, size}));
  auto& title = ThemeFG(ui::MakeText(window, "ThemeUnlockTitle", "", 80, kWhite, {{0.5f, 1}, {0, -110}, {760, 110}}));
  title.bestFit = true;
  title.wrap = false;
  Localize(title, "ThemeNew");
  panel.VFXContainer = ui::Node(window, "ThemeUnlockVFX", {{0.5f, 1}, {0, -390}, {0, 0}});
  panel.Icon = &Quiet(ui::MakeImage(window, "ThemeUnlockIcon", "", kWhite, {{0.5f, 1}, {0, -390}, {380, 380}}));
  auto& objective = ThemeFG(ui::MakeText(window, "ThemeUnlockObjective", "", 48, kWhite,
                                         {{0.5f, 1}, {0, -650}, {740, 120}}));
  objective.richText = true;
  objective.bestFit = true;
  objective.minFontSize = 28;
  panel.Objective = &objective;
  panel.ObjectiveLocalize = &Localize(objective, "ThemeDefault");
  auto& progress = ThemeFG(ui::MakeText(window, "ThemeUnlockProgress", "", 44, {1, 1, 1, 0.75f},
                                        {{0.5f, 1}, {0, -740}, {600, 60}}));
  progress.richText = true;
  panel.Progress = &progress;
  auto& apply = ui::MakeButton(window, "ThemeUnlockApply", kWhite, "Play", "APPLY", {{0.5f, 0}, {0, 130}, {560, 150}},
                               [p] { p->ApplyTheme(); });
  if (auto* caption = apply.transform().Find("Caption"))
    Localize(*caption->gameObject()->GetComponent<eng::Text>(), "ThemeApply");
  panel.applyThemeBtn = &apply;
  auto& close = ui::MakeButton(window, "ThemeUnlockClose", {1, 1, 1, 0.12f}, "Close", "",
                               {{1, 1}, {-70, -70}, {96, 96}}, [p] { p->Hide(); });
  ThemeFG(*close.GetComponent<eng::Image>());
  if (auto* x = close.transform().Find("Icon")) ThemeFG(*x->gameObject()->GetComponent<eng::Image>());

  auto& anim = root->AddComponent<eng::Animator>();
  eng::AnimClip idle;
  idle.name = "ThemeUnlock Idle";
  anim.AddState(idle);
  for (auto [name, t] : {std::pair<const char*, float>{"ThemeUnlock", 0.4f}, {"ThemeUnlockDefault", 0.25f}}) {
    eng::AnimClip show;
    show.name = name;
    show.duration = t;
    show.tracks = {{eng::AnimChannel::Scale, {{0, 0.6f}, {0.7f * t, 1.06f}, {t, 1}}},
                   {eng::AnimChannel::Alpha, {{0, 0}, {0.45f * t, 1}}}};
    anim.AddState(show);
  }
  anim.SetDefaultState("ThemeUnlock Idle");
  container->SetActive(false);
  return panel;
}

// ---------------------------------------------------------------- decoration

void BuildWorldDecal() {
  auto* go = eng::engine().CreateObject("BackgroundDecal");
  auto& mod = go->AddComponent<BackgroundDecalModifier>();
  auto* art = eng::engine().CreateObject("Decal", &go->transform());
  auto& sr = art->AddComponent<eng::SpriteRenderer>();
  sr.size = {10.8f, 19.2f};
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
  rt.SetAnchors({0, 0}, {1, 0});
  rt.pivot = {0.5f, 0};
  rt.sizeDelta = {0, 84};
  auto& img = strip->AddComponent<eng::Image>();
  img.sprite = "BannerStrip";
  img.raycastTarget = false;
}

void BuildMenuDecal() {
  auto* canvas = ui::MakeCanvas("Decal Canvas", -1);
  auto& mod = canvas->AddComponent<BackgroundDecalModifier>();
  auto& img = Quiet(ui::MakeImage(ui::Fill(canvas, "Root"), "Decal", "", {1, 1, 1, 0.07f},
                                  {{0.5f, 0.5f}, {0, 0}, {1080, 1920}}));
  ThemeFG(img);
  mod.Images.push_back(&img);
}

void BuildThemeUi(GameManager& gm, GUIMan& hud, GameObject* hudRoot) {
  SceneData data = SceneData::Load("game")["themes"];
  RegisterEffects();
  BuildWorldDecal();
  BuildBannerBackground();

  // On the HUD canvas, over its menus, so that it scales as the HUD does.
  auto* canvasObj = hudRoot->transform().parent() ? hudRoot->transform().parent()->gameObject() : hudRoot;
  BuildThemeList(hud, canvasObj, data);
  BuildLockedPanel(hud, canvasObj);
  auto* popupCanvas = ui::MakeCanvas("Theme Popup Canvas", data.Int("popupSortingOrder", 10));
  ThemeUnlockPanel& unlock = BuildUnlockPopup(popupCanvas);
  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true))
    popups->ThemeUnlockPanel = &unlock;
  else
    eng::Log::Error("Theme interface: no popup manager in the scene; theme unlocks will not show");

  // The theme button of the pause menu, in its bottom row.
  if (hud.MenuIcons) {
    auto* row = ui::Node(hud.MenuIcons.get(), "PauseBottomButtons", {{0.5f, 0}, {0, 440}, {1000, 140}});
    GUIMan* h = &hud;
    auto& button = ui::MakeButton(row, "ThemesButton", kWhite, "Themes", "THEMES", {{0.5f, 0.5f}, {0, 0}, {480, 130}},
                                  [h] {
                                    auto* g = GameManager::instance.get();
                                    if (!g || !g->GameEnded()) h->DisplayPauseMenu(false);
                                    h->DisplayThemeUI(true);
                                  });
    ThemeButton(button, ButtonRole::theme);
    hud.pauseBottomButtons = row->GetComponent<eng::RectTransform>();
  }

  // What the screen aspect adjusts, and what the theme UI hides.
  hud.mainCanvas = canvasObj->GetComponent<eng::Canvas>();
  hud.gamePanel = hudRoot->GetComponent<eng::RectTransform>();
  if (gm.cardMultiplierSlotAlt) hud.multiplierAlt = gm.cardMultiplierSlotAlt->gameObject();
  hud.BackgroundUI.push_back(hudRoot);
}

}  // namespace cascade
