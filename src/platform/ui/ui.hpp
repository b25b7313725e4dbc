#pragma once
// The whole interface canvas layer.
#include "platform/ui/canvas_walk.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/gradient_background.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/rich_text.hpp"
