// The player's controls as stored: the bindings of every action, the steering feel, the rumble,
// hold or toggle for nitro and the handbrake, and reduced camera motion. Load applies what the
// store holds (each unreadable entry is logged and falls back to its default alone); the setters
// store and apply one choice.
#pragma once

#include <string>

#include "platform/input/Bindings.h"

namespace wl {

struct ControlOptions {
  bool nitroToggle = false;      // a press starts nitro and the next stops it
  bool handbrakeToggle = false;  // the same for the handbrake
  bool reduceMotion = false;     // no field-of-view kick on nitro, no camera bob
};

class ControlSettings {
 public:
  // Reads every control setting from the store into Bindings and options().
  static void Load();
  static const ControlOptions& options();

  static std::string BindingKey(Action a);
  // Stores the action's current binding (Bindings::Get).
  static void StoreBinding(Action a);
  static void SetFeel(const SteerFeel& f);
  static void SetRumble(bool on, int strengthPercent);
  static void SetNitroToggle(bool on);
  static void SetHandbrakeToggle(bool on);
  static void SetReduceMotion(bool on);
  // Every control setting back to the defaults: the stored entries are removed.
  static void ResetToDefaults();
};

}  // namespace wl
