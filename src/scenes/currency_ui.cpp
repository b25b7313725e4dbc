/*
 * Sets up the diamond counters of the game screen and the main menu. Each builder creates a
 * currency manager, applies the tuning from the scene data and links it to nodes already built
 * from the layout. The game's manager also gets an animated icon, a template for flying diamonds
 * and the object they fly to; the menu's gets just its container and count.
 */
#include "scenes/currency_ui.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/renderers.hpp"
#include "progression/currency_manager.hpp"
#include "progression/diamond.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

namespace {

using eng::AnimChannel;

// The flying diamond: its look and how its body moves. The pull is the
// manager's; mass, drag and gravity shape the arc under it, and the launch
// tosses it up and aside before the pull takes over.
struct DiamondLayout {
  std::string sprite = "DiamondGem";
  eng::Vec2 size{0.6f, 0.6f};
  int order = 600;
  float mass = 1;
  float drag = 2;
  bool useGravity = true;
  eng::Vec3 launch{1.5f, 4, 0};
};
SCENE_DATA_STRUCT(DiamondLayout, sprite, size, order, mass, drag, useGravity, launch)

struct IconAnimation {
  float pulse = 0.3f;     // one beat while diamonds come in
  float endPop = 0.25f;   // the pop when the last one is in
};
SCENE_DATA_STRUCT(IconAnimation, pulse, endPop)

eng::PrefabRef MakeDiamond(const DiamondLayout& d) {
  // The layout is copied into the builder, as the caller passes a temporary. Every diamond made
  // from the template starts with the same launch velocity, by default 1.5 sideways and 4 up.
  return eng::MakePrefab("Diamond", [d](eng::GameObject& go) {
    auto& sr = go.AddComponent<eng::SpriteRenderer>();
    sr.sprite = d.sprite;
    sr.size = d.size;
    sr.sortingOrder = d.order;
    auto& rb = go.AddComponent<eng::Rigidbody>();
    rb.mass = d.mass;
    rb.drag = d.drag;
    rb.useGravity = d.useGravity;
    rb.velocity = d.launch;
    go.AddComponent<Diamond>();
  });
}

// Idle has no tracks and is the resting state. The bool CollectingDiamonds starts the looping
// pulse; the trigger EndCollecting plays the pop, which runs on to idle by itself. These names
// must match those the animator is driven with.
void AnimateIcon(eng::GameObject& icon, const IconAnimation& a) {
  auto& anim = icon.AddComponent<eng::Animator>();
  anim.AddState({.name = "Diamond Idle"});
  // With a pulse of 0.3 the scale goes from 1 to 1.18 at 0.15 and back to 1 at 0.3; equal ends let
  // the loop repeat without a jump.
  eng::AnimClip collecting{.name = "Diamond Collecting",
                           .duration = a.pulse,
                           .tracks = {{AnimChannel::Scale, {{0, 1}, {a.pulse / 2, 1.18f}, {a.pulse, 1}}}},
                           .loop = true};
  anim.AddState(collecting);
  eng::AnimClip end{.name = "Diamond End Collecting",
                    .duration = a.endPop,
                    .tracks = {{AnimChannel::Scale, {{0, 1.3f}, {a.endPop, 1}}}},
                    .next = "Diamond Idle"};
  anim.AddState(end);
  anim.AddBoolTransition("CollectingDiamonds", true, "Diamond Collecting");
  anim.AddTrigger("EndCollecting", "Diamond End Collecting");
  anim.SetDefaultState("Diamond Idle");
}

// Applies only the tuning; the caller still has to link the panel and, in the game, the icon,
// target and diamond.
CurrencyManager& MakeManager(const SceneData& d) {
  auto& m = eng::engine().CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
  d.Override("m_diamondsOnDiamondCard", m.m_diamondsOnDiamondCard);
  d.Override("m_diamondDelay", m.m_diamondDelay);
  d.Override("m_inGameDiamondSpeed", m.m_inGameDiamondSpeed);
  d.Override("m_inGameDistCheck", m.m_inGameDistCheck);
  d.Override("m_diamondChunkDivision", m.m_diamondChunkDivision);
  d.Override("economy", m.economy);
  return m;
}

}  // namespace

void BuildGameCurrency(ui::Nodes& hudNodes, GUIMan& hud, const SceneData& data) {
  SceneData d = data["currency"];
  auto& m = MakeManager(d);
  m.gamePanelContainer = &hudNodes.Object("GameCurrency");
  m.gamePanelCurency = &hudNodes.Get<eng::Text>("GameDiamondCount");
  m.highscore = &hudNodes.Object("Highscore");
  auto& icon = hudNodes.Object("GameDiamondIcon");
  AnimateIcon(icon, d["iconAnimation"].As<IconAnimation>());
  m.m_gameDiamondIcon = &icon;
  // The data may name another HUD node as the target, but it must be one that hudNodes holds.
  std::string target = "Score";
  d.Override("target", target);
  m.m_transInGameScore = &hudNodes.Object(target);
  m.m_diamondObj = MakeDiamond(d["diamond"].As<DiamondLayout>());
  hud.inGameCurrency = m.gamePanelContainer;
}

void BuildMenuCurrency(ui::Nodes& menuNodes, const SceneData& data) {
  auto& m = MakeManager(data["currency"]);
  m.menuPanelContainer = &menuNodes.Object("MenuCurrency");
  m.menuPanelCurrency = &menuNodes.Get<eng::Text>("MenuDiamondCount");
}

}  // namespace cascade
