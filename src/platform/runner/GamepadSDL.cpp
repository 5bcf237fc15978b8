#include "platform/runner/GamepadSDL.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Application.h"
#include "platform/input/Input.h"

namespace wl::sdl_input {

namespace {

constexpr int kAxes = static_cast<int>(GamepadAxis::Count);
constexpr int kButtons = static_cast<int>(GamepadButton::Count);
// SDL's controller enumerations, in the seam's order.
constexpr SDL_GameControllerAxis kSdlAxes[kAxes] = {SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
                                                    SDL_CONTROLLER_AXIS_RIGHTX,      SDL_CONTROLLER_AXIS_RIGHTY,
                                                    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
constexpr SDL_GameControllerButton kSdlButtons[kButtons] = {SDL_CONTROLLER_BUTTON_A,
                                                            SDL_CONTROLLER_BUTTON_B,
                                                            SDL_CONTROLLER_BUTTON_X,
                                                            SDL_CONTROLLER_BUTTON_Y,
                                                            SDL_CONTROLLER_BUTTON_BACK,
                                                            SDL_CONTROLLER_BUTTON_GUIDE,
                                                            SDL_CONTROLLER_BUTTON_START,
                                                            SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                            SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                                                            SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                            SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                            SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                            SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                            SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                            SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

struct Backend {
  bool up = false;
  SDL_GameController* pad = nullptr;  // the pad in use: the first one found
  bool padTriggers = true;            // it has both analogue triggers
  SDL_Sensor* accel = nullptr;
  int virtualIndex = -1;
  SDL_Joystick* virtualJoy = nullptr;  // kept open so its state can be set
  // Joysticks without a mapping already reported, so each is told of once, not every frame.
  static constexpr int kToldMax = 16;
  SDL_JoystickID told[kToldMax] = {};
  int toldCount = 0;
};
Backend& B() {
  static Backend b;
  return b;
}

// One line for a joystick SDL cannot read as a game controller: which one, and how to map it.
void TellUnmapped(int index) {
  Backend& b = B();
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  if (id < 0 || std::find(b.told, b.told + b.toldCount, id) != b.told + b.toldCount) return;
  if (b.toldCount == Backend::kToldMax) return;
  b.told[b.toldCount++] = id;
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  const char* name = SDL_JoystickNameForIndex(index);
  Debug::LogWarning(std::string("joystick \"") + (name ? name : "unnamed") + "\" (GUID " + guid +
                    ") has no game-controller mapping and is ignored; add a mapping line for it to " +
                    Application::persistentDataPath() + "/" + kMappingFileName +
                    " or to SDL_GAMECONTROLLERCONFIG (see wakeline(6))");
}

void OpenFirstPad() {
  Backend& b = B();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) {
      TellUnmapped(i);
      continue;
    }
    if ((b.pad = SDL_GameControllerOpen(i))) {
      const char* name = SDL_GameControllerName(b.pad);
      b.padTriggers = SDL_GameControllerHasAxis(b.pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
                      SDL_GameControllerHasAxis(b.pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
      Debug::Log(std::string("game controller connected: ") + (name ? name : "unnamed") +
                 (b.padTriggers ? "" : " (no analogue triggers: it drives on its buttons)"));
      return;
    }
  }
}

// The player's own mappings from the data folder, read whole (opened without blocking and only
// as a regular file of a sane size, so a FIFO or a huge file there cannot stall the start).
void LoadMappingFile() {
  const std::string& dir = Application::persistentDataPath();
  if (dir.empty()) return;
  const std::string path = dir + "/" + kMappingFileName;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // none there: nothing to add
  struct stat st {};
  std::string text;
  const char* refusal = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    refusal = "is not a regular file";
  else if (st.st_size > kMappingFileMaxBytes)
    refusal = "is larger than the 4 MiB a mapping file may hold";
  else {
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (ssize_t n = 0; got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) > 0;)
      got += static_cast<size_t>(n);
    text.resize(got);
  }
  ::close(fd);
  if (refusal) return Debug::LogWarning("controller mappings: " + path + " " + refusal + "; ignored");
  const int added =
      SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
  if (added < 0)
    Debug::LogWarning("controller mappings: " + path + " could not be read (" + SDL_GetError() + ")");
  else
    Debug::Log("controller mappings: " + std::to_string(added) + " read from " + path);
}

void OpenAccelerometer() {
  Backend& b = B();
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL && (b.accel = SDL_SensorOpen(i))) return;
}

// Before each frame: refresh the devices (this also notices pads plugged in or pulled out) and
// hand their state to the seam.
void Poll() {
  Backend& b = B();
  if (!b.up) return;
  SDL_GameControllerUpdate();
  SDL_SensorUpdate();
  if (b.pad && !SDL_GameControllerGetAttached(b.pad)) {
    Debug::Log("game controller disconnected");
    SDL_GameControllerClose(b.pad);
    b.pad = nullptr;
  }
  if (!b.pad) OpenFirstPad();
  float axes[kAxes] = {};
  bool buttons[kButtons] = {};
  if (b.pad) {
    for (int a = 0; a < kAxes; ++a)
      axes[a] = std::max(-1.0f, static_cast<float>(SDL_GameControllerGetAxis(b.pad, kSdlAxes[a])) / 32767.0f);
    for (int k = 0; k < kButtons; ++k) buttons[k] = SDL_GameControllerGetButton(b.pad, kSdlButtons[k]) != 0;
  }
  Input::FeedGamepadTriggers(!b.pad || b.padTriggers);
  Input::FeedGamepad(b.pad != nullptr, axes, buttons);
  if (b.accel) {
    float v[3] = {};
    // SDL reports m/s^2; the seam counts in g.
    if (SDL_SensorGetData(b.accel, v, 3) == 0)
      Input::FeedAcceleration(true,
                              {v[0] / SDL_STANDARD_GRAVITY, v[1] / SDL_STANDARD_GRAVITY, v[2] / SDL_STANDARD_GRAVITY});
  }
}

void RumbleHook(float strength, float seconds) {
  Backend& b = B();
  if (!b.pad) return;
  const Uint16 level = static_cast<Uint16>(std::lround(strength * 65535.0f));
  // A pad without motors answers -1; nothing to do then.
  SDL_GameControllerRumble(b.pad, level, level, static_cast<Uint32>(std::lround(seconds * 1000.0f)));
}

}  // namespace

bool Start(std::string& error) {
  Backend& b = B();
  if (b.up) return true;
  // The pads are polled, not evented: a headless run never drains an event queue.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    error = std::string("game controllers are not available (") + SDL_GetError() + ")";
    return false;
  }
  SDL_GameControllerEventState(SDL_IGNORE);
  SDL_JoystickEventState(SDL_IGNORE);
  b.up = true;
  // SDL has read SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE by now.
  LoadMappingFile();
  OpenAccelerometer();
  Input::SetPollHook(&Poll);
  Input::SetRumbleHook(&RumbleHook);
  return true;
}

bool started() { return B().up; }

void Stop() {
  Backend& b = B();
  if (!b.up) return;
  DetachVirtualPad();
  if (b.pad) SDL_GameControllerClose(b.pad);
  if (b.accel) SDL_SensorClose(b.accel);
  b.pad = nullptr;
  b.padTriggers = true;
  b.accel = nullptr;
  b.toldCount = 0;
  Input::FeedGamepadTriggers(true);
  Input::SetPollHook(nullptr);
  Input::SetRumbleHook(nullptr);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  b.up = false;
}

bool AttachVirtualPad(std::string& error, VirtualPad kind) {
  Backend& b = B();
  if (!Start(error)) return false;
  if (b.virtualJoy) return true;
  // A script's pad plays into a window that never has the focus (an offscreen run).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // SDL maps a virtual controller's axes in its own order: the sticks come before the triggers,
  // so four axes make a pad without triggers. Each kind has a name of its own, since SDL keeps a
  // mapping per name.
  desc.type = kind == VirtualPad::Unmapped ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = kind == VirtualPad::WithoutTriggers ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = kind == VirtualPad::Standard          ? "Virtual pad"
              : kind == VirtualPad::WithoutTriggers ? "Virtual pad without triggers"
                                                    : "Virtual joystick";
  b.virtualIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (b.virtualIndex < 0) return error = std::string("no virtual pad (") + SDL_GetError() + ")", false;
  b.virtualJoy = SDL_JoystickOpen(b.virtualIndex);
  if (!b.virtualJoy) {
    error = std::string("the virtual pad cannot be opened (") + SDL_GetError() + ")";
    SDL_JoystickDetachVirtual(b.virtualIndex);
    b.virtualIndex = -1;
    return false;
  }
  // Triggers rest at 0, not at the middle of their range.
  if (desc.naxes > SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    SDL_JoystickSetVirtualAxis(b.virtualJoy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(b.virtualJoy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  }
  return true;
}

void DetachVirtualPad() {
  Backend& b = B();
  if (!b.virtualJoy) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(b.virtualJoy);
  SDL_JoystickClose(b.virtualJoy);
  b.virtualJoy = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  b.virtualIndex = -1;
}

bool virtualPadAttached() { return B().virtualJoy != nullptr; }

bool SetVirtualButton(const std::string& name, bool down) {
  Backend& b = B();
  const SDL_GameControllerButton k = SDL_GameControllerGetButtonFromString(name.c_str());
  if (!b.virtualJoy || k == SDL_CONTROLLER_BUTTON_INVALID) return false;
  return SDL_JoystickSetVirtualButton(b.virtualJoy, k, down ? 1 : 0) == 0;
}

bool SetVirtualAxis(const std::string& name, float value) {
  Backend& b = B();
  const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
  if (!b.virtualJoy || a == SDL_CONTROLLER_AXIS_INVALID || !std::isfinite(value)) return false;
  const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // A virtual pad's mapping reads the raw joystick axis; a trigger's range 0..1 spans all of it.
  const float raw = trigger ? std::clamp(value, 0.0f, 1.0f) * 2.0f - 1.0f : std::clamp(value, -1.0f, 1.0f);
  const Sint16 v = static_cast<Sint16>(std::lround(std::clamp(raw * 32767.5f - 0.5f, -32768.0f, 32767.0f)));
  return SDL_JoystickSetVirtualAxis(b.virtualJoy, a, v) == 0;
}

}  // namespace wl::sdl_input
