/*
 * Builds the challenge screens from the "challenges" scene data and hands their components to the
 * objects that run them. The main menu and the game share one builder for the list and its info
 * panel and differ in the parent and in what closing does. The game adds counters, a progress bar
 * and a result popup. Layout nodes are looked up by name, so the names here and in the data must
 * agree. The popup manager must already be in the scene when the game's part is built.
 */
#include "scenes/challenge_ui.hpp"

#include <functional>
#include <string>

#include "app/global.hpp"
#include "app/level_manager.hpp"
#include "app/main_menu_gui.hpp"
#include "board/game_manager.hpp"
#include "challenges/challenge_manager.hpp"
#include "challenges/challenge_panels.hpp"
#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_challenge.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"

namespace cascade {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

// One row of the list: its number in a badge, its name, its kind and goal,
// the diamonds it pays and, once completed, a star in its corner.
struct ItemLook {
  std::string plateSprite = "ThemeTile";
  Color plateColor{1, 1, 1, 0.07f};
  std::string borderSprite = "ThemeTileBorder";
  Color borderColor{1, 1, 1, 0.45f};
  // A factor on the cell: at 0.96 a cell of 900 x 200 gets a border of 864 x 192, inset by 2% on
  // each side.
  float borderScale = 0.96f;
  float numberSize = 56;
  float badgeSize = 120;
  float nameSize = 42;
  float goalSize = 28;
  float starSize = 54;
  Color starColor{1, 0.79f, 0.24f, 1};
};
SCENE_DATA_STRUCT(ItemLook, plateSprite, plateColor, borderSprite, borderColor, borderScale, numberSize, badgeSize,
                  nameSize, goalSize, starSize, starColor)

struct ProgressLook {
  Color fill{1, 0.79f, 0.24f, 1};
};
SCENE_DATA_STRUCT(ProgressLook, fill)

eng::Image& Quiet(eng::Image& image) {
  // Pictures laid over a row must not catch the touch, or the button on the plate beneath would
  // miss it.
  image.raycastTarget = false;
  return image;
}

// Makes an empty single-line text that shrinks to fit its place, down to 55% of its size: 56 may
// shrink to 30.8. The text itself is filled in later through the pointer the caller stores.
eng::Text& Label(GameObject* parent, const char* name, float size, const ui::Place& place,
                 eng::TextAnchor align = eng::TextAnchor::MiddleLeft) {
  auto& t = ui::MakeText(parent, name, "", size, Color::White(), place, align);
  t.wrap = false;
  t.bestFit = true;
  t.minFontSize = size * 0.55f;
  return t;
}

// The builder keeps its own copies of cell and look, since it can run after the caller's temporary
// look is gone. It stores pointers to the parts it makes in the row's ChallengeUIItem, which can
// then fill them without searching by name.
eng::PrefabRef MakeItemTemplate(Vec2 cell, const ItemLook& look) {
  return eng::MakePrefab("ChallengeItem", [cell, look](GameObject& go) {
    go.AddComponent<eng::RectTransform>().sizeDelta = cell;
    // The plate takes the touch.
    auto& plate = go.AddComponent<eng::Image>();
    plate.sprite = look.plateSprite;
    plate.color = look.plateColor;
    ui::FollowTheme(plate);
    go.AddComponent<eng::Button>();
    auto& item = go.AddComponent<ChallengeUIItem>();
    item.Border = &ui::FollowTheme(Quiet(
        ui::MakeImage(&go, "Border", look.borderSprite, look.borderColor, {{0.5f, 0.5f}, {0, 0}, cell * look.borderScale})));
    // Horizontal offsets count from the edge a part is anchored to, and pad is the gap there. With
    // the default badge of 120 the disc's centre lies at 24 + 60 = 84.
    const float pad = 24, badge = look.badgeSize;
    auto& disc = Quiet(ui::MakeImage(&go, "Badge", "circle", Color{1, 1, 1, 0.12f},
                                     {{0, 0.5f}, {pad + badge / 2, 0}, {badge, badge}}));
    item.Badge = &ui::FollowTheme(disc);
    auto& number = Label(disc.gameObject(), "Number", look.numberSize, {{0.5f, 0.5f}, {0, 0}, {badge, badge}},
                         eng::TextAnchor::MiddleCenter);
    item.Number = &number;
    // The text column between the badge and the reward.
    const float left = pad * 2 + badge, right = 190, width = cell.x - left - right;
    // The centre of the text column. For a cell 900 wide and the default badge, left is 168, the
    // width 900 - 168 - 190 = 542 and the centre 168 + 271 = 439.
    const float x = left + width / 2;
    item.Name = &Label(&go, "Name", look.nameSize, {{0, 0.5f}, {x, cell.y * 0.2f}, {width, cell.y * 0.36f}});
    auto& goal = Label(&go, "Goal", look.goalSize, {{0, 0.5f}, {x, -cell.y * 0.2f}, {width, cell.y * 0.4f}});
    // Undoes Label's single line: a goal may need several, and its place is a little taller than
    // the name's for that.
    goal.wrap = true;
    item.Goal = &goal;
    item.Kind = &Label(&go, "Kind", look.goalSize, {{1, 0.5f}, {-right / 2, cell.y * 0.2f}, {right - pad, cell.y * 0.3f}},
                       eng::TextAnchor::MiddleCenter);
    // Icon and amount share the strip of 190 at the right edge. With the default goal size the gem
    // is 39.2 wide and spans -166 to -126.8 from that edge; the amount starts where it ends and
    // stops at -24, one pad short of the edge.
    const float gem = look.goalSize * 1.4f;
    Quiet(ui::MakeImage(&go, "RewardIcon", "DiamondGem", Color::White(),
                        {{1, 0.5f}, {-right + pad + gem / 2, -cell.y * 0.2f}, {gem, gem}}))
        .preserveAspect = true;
    item.Reward = &Label(&go, "Reward", look.goalSize * 1.2f,
                         {{1, 0.5f}, {-right / 2 + gem / 2, -cell.y * 0.2f}, {right - pad * 2 - gem, cell.y * 0.3f}});
    // In the corner, clear of the number.
    auto& star = Quiet(ui::MakeImage(&go, "Star", "Star", look.starColor,
                                     {{0, 1}, {look.starSize * 0.55f, -look.starSize * 0.55f}, {look.starSize, look.starSize}}));
    star.SetEnabled(false);
    item.Star = &star;
  });
}

struct ListParts {
  ChallengesPanel& list;
  ChallengeInfoPanel& info;
};

// The list and, over it, the info panel a pick opens; both start hidden.
ListParts BuildList(GameObject* parent, const SceneData& d, LevelManager* levels,
                    const std::function<void(ChallengesPanel&)>& onClose) {
  ui::Nodes nodes;
  ui::BuildNode(parent, d["list"], nodes);
  const auto layout = d.Get<ui::GridLayout>("grid");
  auto& list = ui::MakeGridPanel<ChallengesPanel>(nodes, "Challenges", layout,
                                                  MakeItemTemplate(layout.cellSize, d["item"].As<ItemLook>()));
  ChallengesPanel* l = &list;
  // onClose is copied into the handler, because the caller's function object may be a temporary
  // that ends with this call.
  nodes.OnClick("ChallengesClose", [l, onClose] { onClose(*l); });
  list.gameObject()->SetActive(false);

  ui::Nodes infoNodes;
  auto& info = ui::MakePopup(parent, d["info"], infoNodes, &ChallengeInfoPanel::Close);
  info.levelManager = levels;
  info.challengeText = &infoNodes.Get<eng::LocalizedText>("ChallengeInfoText");
  info.goalText = &infoNodes.Get<eng::Text>("ChallengeInfoGoal");
  info.numberText = &infoNodes.Get<eng::Text>("ChallengeInfoTitle");
  ChallengeInfoPanel* i = &info;
  infoNodes.OnClick("ChallengeInfoStart", [i] { i->StartChallenge(); });
  info.gameObject()->SetActive(false);
  // The list needs this link to reach the info panel, which is built after it.
  list.ChallengeInfoPanel = &info;
  return {list, info};
}

// Expects nodes to hold the "hud" layout already, as the bar's parts are fetched from it by name.
void BuildProgressBar(ui::Nodes& nodes, const SceneData& d) {
  auto& panel = nodes.Object("ChallengeProgress").AddComponent<ChallengeProgressPanel>();
  d.Override("damping", panel.damping);
  auto& slider = nodes.Get<eng::Slider>("ChallengeProgressBar");
  // Empties the bar without sending a change event to listeners while the scene is still being
  // built.
  slider.SetValueWithoutNotify(0);
  panel.ProgressSlider = &slider;
  // A slider without a fill rectangle leaves ProgressFill as it was.
  if (slider.fillRect) panel.ProgressFill = slider.fillRect->gameObject()->GetComponent<eng::Image>();
  panel.ProgressBackground = &nodes.Get<eng::Image>("ChallengeProgressTrack");
  panel.LeftSquare = &nodes.Get<eng::Image>("ChallengeProgressBadge");
  panel.goalText = &nodes.Get<eng::Text>("ChallengeProgressGoal");
  panel.UpdateColors(d.As<ProgressLook>().fill);
  // The level system shows it in place of the level bar when a challenge starts.
  if (ChallengeManager* manager = Global::Challenges()) manager->progressPanel = &panel;
}

// The popup stands on a canvas of its own, apart from the list's. MakePopup fills frame, whose
// container and close control the panel keeps so that it can show and close itself.
void BuildResultPopup(const SceneData& d) {
  ui::Nodes nodes;
  ui::PopupFrame frame;
  auto& result = ui::MakePopup(ui::MakeCanvas(d["popupCanvas"]), d["result"], nodes, &ChallengesPopupPanel::OnClose,
                               &frame);
  ChallengesPopupPanel* r = &result;
  result.Container = frame.container;
  result.completed = &nodes.Object("ChallengeResultCompleted");
  result.failed = &nodes.Object("ChallengeResultFailed");
  result.scoreText = &nodes.Get<eng::Text>("ChallengeResultScore");
  auto& cta = nodes.OnClick("ChallengeResultAction", [r] { r->OnCTAPress(); });
  result.callToAction = &cta;
  // The caption is optional in the layout; without it callToActionText stays unset.
  if (auto* caption = cta.gameObject()->transform().Find("Caption"))
    result.callToActionText = caption->gameObject()->GetComponent<eng::LocalizedText>();
  result.closeWindow = frame.close;
  frame.container->SetActive(false);
  // The search is asked to include inactive objects. BuildGameScene creates the manager before the
  // HUD, and that order matters: with no manager found the popup is built but linked to nothing,
  // and only the log tells.
  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true))
    popups->ChallengePopupPanel = &result;
  else
    eng::Log::Error("Challenge interface: no popup manager in the scene; challenge results will not show");
}

}  // namespace

void BuildChallengeMenu(MainMenuGUI& menu, LevelManager& levels) {
  const SceneData d = SceneData::Load("challenges");
  // Closing hides the list directly here, as no container around it has to be switched off as
  // well.
  auto parts = BuildList(ui::MakeCanvas(d["canvas"]), d, &levels, [](ChallengesPanel& list) { list.Hide(); });
  menu.ChallengesPanel = &parts.list;
}

void BuildChallengeHud(GameManager& gm, GUIMan& hud, GameObject* hudRoot, LevelManager* levels) {
  const SceneData d = SceneData::Load("challenges");
  // Over the pause menu, which stays open beneath: the clock holds meanwhile.
  auto* container = ui::Fill(ui::MakeCanvas(d["canvas"]), "ChallengesUIContainer");
  GUIMan* h = &hud;
  // Closing goes through GUIMan and not the list alone, since GUIMan also holds the container
  // around it.
  auto parts = BuildList(container, d, levels, [h](ChallengesPanel&) { h->DisplayChallengesUI(false); });
  hud.ChallengesPanel = &parts.list;
  hud.ChallengesUIContainer = container;
  // The list inside is inactive too, so container and list must both be switched on before it
  // shows.
  container->SetActive(false);

  ui::Nodes nodes;
  ui::BuildNodes(hudRoot, d["hud"], nodes);
  BuildProgressBar(nodes, d["progress"]);
  auto& cards = nodes.Get<eng::Text>("CardsCount");
  gm.CardsCount = &cards;
  hud.m_timerContainer = &nodes.Object("Timer");
  hud.m_timerText = &nodes.Get<eng::Text>("TimerText");
  // The counters share a row with the clock; without one the cards take the middle.
  LevelChallenge* challenge = LevelChallenge::current;
  // Only a time challenge keeps the cards counter where the layout puts it. An ordinary game,
  // where current is null, and any other kind of challenge move it to x = 0.
  if (!(challenge && challenge->IsTimeChallenge()))
    if (auto* rt = cards.GetComponent<eng::RectTransform>()) rt->anchoredPosition.x = 0;

  BuildResultPopup(d);
}

}  // namespace cascade
