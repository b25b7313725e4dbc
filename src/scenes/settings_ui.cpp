// The main menu's settings and leaderboard panels, and the consent panel both scenes carry.
#include "app/global.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_builder.hpp"
#include "ui/leaderboard_panel.hpp"
#include "ui/settings_panel.hpp"

namespace cascade {

namespace {
// A dark disc with a white cross inside a white ring: it reads on any theme's panel.
void PaintClose(ui::Nodes& nodes, const std::string& name) {
  // Object returns a node even for a missing name, so no null check is needed here.
  auto& ring = nodes.Object(name);
  // BuildRing puts the disc in a child named "Fill". A close control of another kind has no such
  // child and keeps the colours from its data.
  if (auto* fill = ring.transform().Find("Fill"))
    fill->gameObject()->GetComponent<eng::Image>()->color = {0.16f, 0.19f, 0.27f, 1};
}
}  // namespace

void BuildSettingsPanel(eng::GameObject* canvasRoot, const SceneData& data, std::function<void()> openThemes,
                        std::function<void()> afterWipe) {
  ui::Nodes nodes;
  ui::PopupFrame frame;
  auto& panel = ui::MakePopup(canvasRoot, data, nodes, &SettingsPanel::Hide, &frame);
  panel.Container = frame.container;
  panel.WipeQuestion = &nodes.Object("SettingsWipeQuestion");
  panel.SoundValue = &nodes.Get<eng::Text>("SettingsSoundValue");
  panel.VibrationValue = &nodes.Get<eng::Text>("SettingsVibrationValue");
  panel.LanguageValue = &nodes.Get<eng::Text>("SettingsLanguageValue");
  panel.OpenThemes = std::move(openThemes);
  panel.AfterWipe = std::move(afterWipe);
  // The handlers run long after this function returns, so they copy this pointer. The panel has to
  // live as long as its buttons can be pressed.
  SettingsPanel* p = &panel;
  nodes.OnClick("SettingsSound", [p] { p->ToggleSound(); });
  nodes.OnClick("SettingsVibration", [p] { p->CycleVibration(); });
  nodes.OnClick("SettingsLanguage", [p] { p->NextLanguage(); });
  nodes.OnClick("SettingsPrivacy", [p] { p->OpenPrivacy(); });
  nodes.OnClick("SettingsThemes", [p] {
    // The settings go away before the theme list opens. The callback may be empty, and calling an
    // empty std::function throws, hence the test.
    p->Hide();
    if (p->OpenThemes) p->OpenThemes();
  });
  // Wiping takes two steps: this press asks, and the yes and no buttons below both report to
  // AnswerWipe.
  nodes.OnClick("SettingsWipe", [p] { p->AskWipe(); });
  nodes.OnClick("SettingsWipeYes", [p] { p->AnswerWipe(true); });
  nodes.OnClick("SettingsWipeNo", [p] { p->AnswerWipe(false); });
  ui::ShareTextSize(*frame.window, nodes,
                    {"SettingsSoundLabel", "SettingsVibrationLabel", "SettingsLanguageLabel", "SettingsPrivacyLabel",
                     "SettingsThemesLabel", "SettingsWipeLabel"});
  PaintClose(nodes, "SettingsClose");
  // Hidden last, once all parts are found and wired. If the data names a separate container the
  // root above it stays active; otherwise the container is the root.
  frame.container->SetActive(false);
}

// Follows the order of the settings panel: build the frame, find the texts by name, recolour the
// close control, hide. Closing needs no handler here because Hide is passed to MakePopup.
void BuildLeaderboardPanel(eng::GameObject* canvasRoot, const SceneData& data) {
  ui::Nodes nodes;
  ui::PopupFrame frame;
  auto& panel = ui::MakePopup(canvasRoot, data, nodes, &LeaderboardPanel::Hide, &frame);
  panel.Container = frame.container;
  panel.DailyText = &nodes.Get<eng::Text>("LeaderboardDailyText");
  panel.AllTimeText = &nodes.Get<eng::Text>("LeaderboardAllTimeText");
  panel.ShareText = &nodes.Get<eng::Text>("LeaderboardShareText");
  PaintClose(nodes, "LeaderboardClose");
  frame.container->SetActive(false);
}

void BuildConsentUi() {
  const SceneData d = SceneData::Load("consent");
  // Leaving before the canvas is made means that a scene without this data gets neither an empty
  // canvas nor a panel.
  if (!d.Has("panel")) {
    eng::Log::Warning("Scene data: no consent panel; the privacy control opens nothing");
    return;
  }
  auto* canvas = ui::MakeCanvas(d["canvas"]);
  ui::Nodes nodes;
  ui::PopupFrame frame;
  // The close control is bound to Dismiss, while the two buttons below answer yes or no through
  // Answer.
  auto& panel = ui::MakePopup(canvas, d["panel"], nodes, &ConsentPanel::Dismiss, &frame);
  panel.Container = frame.container;
  ConsentPanel* p = &panel;
  nodes.OnClick("ConsentAllow", [p] { p->Answer(true); });
  nodes.OnClick("ConsentRefuse", [p] { p->Answer(false); });
  PaintClose(nodes, "ConsentClose");
  frame.container->SetActive(false);
}

}  // namespace cascade
