#pragma once

namespace cascade {

// The command line: play in a window, the headless driver, autoplay, screenshot.
int RunApp(int argc, char** argv);

}  // namespace cascade
