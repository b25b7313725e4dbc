/*
 * Builds the tutorial popup and the manager that goes with it from one section of scene data. The
 * panel and the manager share parts of the same node tree: both point at the one text, and the
 * manager also gets the body, its outline and the close image. The PopupManager has to exist
 * beforehand, because the finished panel is handed to it in the last step.
 */
#include "scenes/tutorial_ui.hpp"

#include "platform/core/engine.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/ui/ui.hpp"
#include "scenes/ui_builder.hpp"
#include "popups/popup_manager.hpp"
#include "ui/tutorial_manager.hpp"
#include "ui/tutorial_panel.hpp"

namespace cascade {

void BuildTutorialUi(const SceneData& d) {
  // Made before the data is checked, so the manager exists even without a panel; its image and
  // text fields are then left unassigned.
  auto& manager = eng::engine().CreateObject("TutorialManager")->AddComponent<TutorialManager>();
  // A popup without its layout could never be closed, and would hold the board.
  if (!d.Has("panel")) {
    eng::Log::Warning("Scene data: no tutorial panel; tutorials will not show");
    return;
  }
  SceneData data = d["panel"];
  ui::Nodes nodes;
  ui::PopupFrame frame;
  auto* canvas = ui::MakeCanvas(d["canvas"]);
  auto& panel = ui::MakePopup(canvas, data, nodes, &InteractiveTutorialPanel::Hide, &frame);
  panel.Type = PopupType::InteractiveTutorial;
  panel.Container = frame.container;
  panel.Dim = frame.dim;
  if (frame.window) panel.Window = frame.window->GetComponent<eng::RectTransform>();
  panel.TutorialText = &nodes.Get<eng::Text>("TutorialText");
  panel.LocalizeText = &nodes.Get<eng::LocalizedText>("TutorialText");
  // Over the window, free to travel the whole screen.
  panel.HandImage = ui::BuildNode(frame.container, data["hand"], nodes)->GetComponent<eng::Image>();
  // Override writes a field only if the data has the key, so the panel's own defaults stand for
  // the rest.
  data.Override("windowPosition", panel.windowPosition);
  data.Override("handWindowPosition", panel.handWindowPosition);
  data.Override("dimColor", panel.dimColor);
  data.Override("handDimColor", panel.handDimColor);
  data.Override("handPeriod", panel.handPeriod);
  data.Override("handTip", panel.handTip);
  frame.container->SetActive(false);

  manager.backgroundImage = &nodes.Get<eng::Image>("TutorialBody");
  // A box node with an outline makes a second box named after it plus "Outline". "TutorialBody"
  // therefore needs a stroke in the data.
  manager.border = &nodes.Get<eng::Image>("TutorialBodyOutline");
  manager.tutorialText = panel.TutorialText;
  manager.closeButtonBG = &nodes.Get<eng::Image>("TutorialClose");

  if (auto* popups = eng::engine().FindObjectOfType<PopupManager>(true))
    popups->InteractiveTutorialPanel = &panel;
  else
    eng::Log::Error("Tutorials: no popup manager in the scene; tutorials will not show");
}

}  // namespace cascade
