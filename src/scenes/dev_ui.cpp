// The developer panel's page and its button on the HUD, and the developer key
// tests; laid out in the game scene's "hud" / "devPanel" data.
#include <string>

#include "platform/core/engine.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/dev_panel.hpp"
#include "ui/gui_man.hpp"

namespace cascade {

namespace {

eng::PrefabRef MakeMarker() {
  return eng::MakePrefab("RandomTestMarker", [](eng::GameObject& go) {
    // Order 900 puts the marker above the flying diamonds, whose default order is 600.
    auto& r = go.AddComponent<eng::SpriteRenderer>();
    r.sprite = "white";
    r.size = {0.08f, 0.08f};
    r.sortingOrder = 900;
  });
}

}  // namespace

void BuildDevPanel(GUIMan& hud, eng::GameObject* hudRoot, const SceneData& d) {
  DevPanel::DropForcedCardOnModeChange();
  GUIMan* h = &hud;
  ui::Nodes nodes;
  // Filled in by the callback below, which has to run before MakePopupFrame returns: panel is used
  // right after the call. The callback captures by reference for the same reason and must not be
  // kept.
  DevPanel* panel = nullptr;
  auto* canvas = ui::MakeCanvas(d["canvas"]);
  ui::MakePopupFrame(canvas, d["panel"], nodes, [&](eng::GameObject& root) {
    panel = &root.AddComponent<DevPanel>();
    return ui::Closer([h] { h->DisplayDevPanel(false); });
  });
  hud.devPanel = panel;
  d.Override("debugMode", panel->debugMode);
  // A developer build wins over the data: debugMode set to false there still ends up true.
  if (DevPanel::developerBuild) panel->debugMode = true;

  // The button hangs on the HUD and not inside the panel, so it has its own set of nodes and stays
  // reachable while the panel is closed.
  ui::Nodes button;
  ui::BuildNode(hudRoot, d["button"], button);
  panel->devBtn = &button.OnClick("DevButton", [h] { h->DisplayDevPanel(true); });

  // The names passed in are node names from the layout data, so a field renamed there must be
  // renamed here too.
  auto field = [&](const char* name) { return &nodes.Get<eng::InputField>(name); };
  panel->wildCardPercentage = field("wildCardPercentage");
  panel->wildCardScore = field("wildCardScore");
  panel->wildCardLevel = field("wildCardLevel");
  panel->undoCardPercentage = field("undoCardPercentage");
  panel->undoCardScore = field("undoCardScore");
  panel->undoCardLevel = field("undoCardLevel");
  panel->bombCardPercentage = field("bombCardPercentage");
  panel->bombCardScore = field("bombCardScore");
  panel->bombCardLevel = field("bombCardLevel");
  panel->EnableLevelupPopup = &nodes.Get<eng::Toggle>("EnableLevelupPopup");
  panel->EnablePowerupPopup = &nodes.Get<eng::Toggle>("EnablePowerupPopup");
  panel->EnableAllThemes = &nodes.Get<eng::Toggle>("EnableAllThemes");
  panel->bgColorHex = field("bgColorHex");
  // The text is applied when editing ends, so a half-typed colour is not passed on at each key.
  panel->bgColorHex->onEndEdit.Subscribe([panel](std::string hex) { panel->SetBGHexColor(hex); }, panel);
  panel->cardColorHex = field("cardColorHex");
  panel->cardColorHex->onEndEdit.Subscribe([panel](std::string hex) { panel->SetCardColor(hex); }, panel);
  panel->cardSelection = &nodes.Get<eng::Image>("DevCardSelection");

  // These handlers capture the panel pointer by value; they outlive this function, so a reference
  // to the local would dangle.
  nodes.OnClick("DevLoadGame1", [panel] { panel->LoadGame1(); });
  nodes.OnClick("DevLoadGame2", [panel] { panel->LoadGame2(); });
  nodes.OnClick("DevLoadGame3", [panel] { panel->LoadGame3(); });
  nodes.OnClick("DevLoadGame4", [panel] { panel->LoadGame4(); });
  nodes.OnClick("DevSpawnWild", [panel] { panel->SpawnWildCard(); });
  nodes.OnClick("DevSpawnUndo", [panel] { panel->SpawnUndoCard(); });
  nodes.OnClick("DevSpawnBomb", [panel] { panel->SpawnBombCard(); });
  nodes.OnClick("DevSpawnDiamond", [panel] { panel->SpawnDiamondCard(); });
  nodes.OnClick("DevAddDebugLog", [panel] { panel->AddDebugLog(); });

  // Swatches are buttons; their face is the colour they stand for.
  for (int i = 1; nodes.Find("DevPalette" + std::to_string(i)); ++i) {
    // Numbering starts at 1 and stops at the first name not found: with DevPalette1, 2 and 4 in
    // the data only two swatches get a handler.
    eng::Image* swatch = &nodes.Get<eng::Image>("DevPalette" + std::to_string(i));
    nodes.OnClick(swatch->gameObject()->name, [panel, swatch] { panel->SetBGColor(*swatch); });
  }
  for (int i = 1; nodes.Find("DevCard" + std::to_string(i)); ++i) {
    eng::Image* swatch = &nodes.Get<eng::Image>("DevCard" + std::to_string(i));
    // Kept in numbered order, so DevCard1 is at index 0.
    panel->cards.push_back(swatch);
    nodes.OnClick(swatch->gameObject()->name, [panel, swatch] { panel->SelectCard(*swatch); });
  }

  // The panel and its button are complete by now; without debug mode only the key tests are left
  // out.
  if (!panel->debugMode) return;
  auto* tests = eng::engine().CreateObject("DevTests");
  tests->AddComponent<RandomTest>().Cube = MakeMarker();
  // d is the panel's own part of the data, so "tests" is looked up inside it.
  d["tests"].Override("Number", tests->AddComponent<ChineseTest>().Number);
}

}  // namespace cascade
