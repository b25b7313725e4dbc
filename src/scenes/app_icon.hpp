#pragma once
// The game's icon as a scene: two fanned cards, the front one a 2048. The
// icon tool draws it to PNG for the desktop and the web page, the window
// draws it for itself.
namespace eng {
class Engine;
}

namespace cascade {

enum class IconStyle {
  // The cards alone on a clear ground, as desktops show icons.
  Plain,
  // Full bleed: an opaque ground and the cards inside the middle circle a
  // phone's launcher keeps whatever shape it cuts.
  Maskable,
};

// Adds the icon's camera and cards to an empty engine.
void BuildAppIcon(eng::Engine& e, IconStyle style);

}  // namespace cascade
