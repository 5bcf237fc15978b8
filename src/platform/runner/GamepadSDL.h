// The pads and the accelerometer through SDL's game-controller and sensor interfaces. Started
// with the window (and by scripts that attach a virtual pad); it polls before every frame and
// feeds the input seam, so game code never sees SDL. Pads plugged in or pulled out at any time
// are picked up on the next frame.
#pragma once

#include <string>

namespace wl::sdl_input {

// Opens the subsystems (safe to call again); false with the reason when SDL cannot.
bool Start(std::string& error);
void Stop();
bool started();

// The file of extra controller mappings in the data folder (the community database's format, one
// pad a line), read when the pads start.
inline constexpr const char* kMappingFileName = "gamecontrollerdb.txt";
inline constexpr long kMappingFileMaxBytes = 4L << 20;

// A virtual pad for scripted runs and tests (SDL's virtual joystick, any video driver): the
// common twin-stick pad, one without analogue triggers, or a joystick SDL has no mapping for.
enum class VirtualPad { Standard, WithoutTriggers, Unmapped };
bool AttachVirtualPad(std::string& error, VirtualPad kind = VirtualPad::Standard);
void DetachVirtualPad();
bool virtualPadAttached();
// Names as SDL's controller mappings spell them: "a", "start", "dpleft"; "leftx", "righttrigger".
// Sticks -1..1 (y down, as the hardware reports), triggers 0..1.
bool SetVirtualButton(const std::string& name, bool down);
bool SetVirtualAxis(const std::string& name, float value);

}  // namespace wl::sdl_input
