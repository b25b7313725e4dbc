// Pulses on SDL's rumble: a virtual game controller stands in for a gamepad.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/backends/sdl/sdl_haptics.hpp"
#include "platform/core/log.hpp"

using namespace eng;

namespace {

struct Motors {
  std::vector<std::pair<Uint16, Uint16>> rumbles;
};

// SDL calls this through the descriptor's Rumble slot and hands userdata back as data. Each call
// appends one low/high pair, so the vector holds the pulses in the order they were played.
// Returning 0 is SDL's way of saying success.
int SDLCALL RecordRumble(void* data, Uint16 low, Uint16 high) {
  static_cast<Motors*>(data)->rumbles.push_back({low, high});
  return 0;
}

TEST(SdlHaptics, WithoutARumbleDeviceHapticsAreUnsupportedAndPulsesDoNothing) {
  // Capturing starts before the haptics object exists, so a line logged by its constructor would
  // be counted as well.
  LogCapture log;
  Log::SetConsole(false);
  sdl::SdlHaptics haptics;
  haptics.Prepare();
  if (!haptics.device().empty()) GTEST_SKIP() << "this machine has a device that rumbles: " << haptics.device();
  EXPECT_FALSE(haptics.Supported());
  haptics.Play(HapticKind::heavyImpact);
  haptics.Vibrate();
  haptics.DeviceVibrate();
  haptics.Release();
  // Exactly one line, although Prepare is followed by three pulse calls: missing hardware is
  // reported once, not per pulse.
  EXPECT_EQ(log.Count("Haptics: no device that can rumble"), 1);
}

TEST(SdlHaptics, AGamepadRumblesEachKindWithItsOwnStrength) {
  Log::SetConsole(false);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  Motors motors;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 15;
  desc.name = "Test Pad";
  // SDL keeps this raw pointer for as long as the device is attached, so motors has to outlive the
  // detach at the end of the test.
  desc.userdata = &motors;
  desc.Rumble = RecordRumble;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  {
    // The inner scope destroys the haptics object while the virtual pad and the controller
    // subsystem still exist.
    sdl::SdlHaptics haptics;
    haptics.Prepare();
    EXPECT_TRUE(haptics.Supported());
    EXPECT_EQ(haptics.device(), "Test Pad");
    for (HapticKind k : {HapticKind::selection, HapticKind::lightImpact, HapticKind::heavyImpact, HapticKind::none})
      haptics.Play(k);
    // Index 0 is the selection, 1 the light impact and 2 the heavy one. The size is asserted first
    // because the checks below index into the vector.
    ASSERT_EQ(motors.rumbles.size(), 3u) << "none plays nothing";
    // A selection tick only touches the light motor; a heavy impact drives both hardest.
    EXPECT_EQ(motors.rumbles[0].first, 0);
    EXPECT_GT(motors.rumbles[0].second, 0);
    EXPECT_LT(motors.rumbles[1].first, motors.rumbles[2].first);
    EXPECT_LT(motors.rumbles[1].second, motors.rumbles[2].second);
    haptics.Release();
    EXPECT_TRUE(haptics.device().empty());
  }
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
