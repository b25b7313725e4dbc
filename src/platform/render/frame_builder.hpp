#pragma once
// Turns the engine's scene into one frame's draw list. Order: the main
// camera's background colour, the gradient background, world sprites, text
// meshes and particles by sortingOrder (equal orders in creation order), then
// every canvas.
//
// World objects are placed by the main camera. Their visual pose is drawn in
// full: rotation about z turns them, rotation about x or y squashes them (a
// turn about y reads as a flip), scale sizes them and the visual alpha fades them.
//
// Building lays text out (measured once, then cached) but paints no sprite
// and rasterises no text: pixels are the executor's business.

namespace eng {

class Engine;
struct FrameRecord;

// Replaces out's contents; the screen is e.screenSize.
void BuildFrame(Engine& e, FrameRecord& out);

}  // namespace eng
