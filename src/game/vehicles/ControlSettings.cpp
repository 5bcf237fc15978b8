/*
 * Keeps the player's control choices in step across three places: the preference store, the live
 * state in Bindings, and the options held here. Load must run before stored choices take effect;
 * it fills Bindings and the options, replacing bad entries with defaults. After that each setter
 * changes the live state and writes the store, while StoreBinding only writes what Bindings
 * already holds. Reduced motion is also copied out to the vehicle cameras.
 */
#include "game/vehicles/ControlSettings.h"

#include "game/progress/PrefKeys.h"
#include "packages/vehicles/VehicleCameras.h"
#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"

namespace wl {

namespace {
// Holds the header's defaults until Load runs. options() returns a reference to this object, so a
// caller that keeps the reference sees later changes.
ControlOptions gOptions;

// An int setting within [lo, hi]; anything else is logged and reads as the default.
int ReadInt(std::string_view key, int lo, int hi, int fallback) {
  Prefs::Entry e;
  if (!Prefs::Get(key, e)) return fallback;
  // An out-of-range number is replaced, not clamped: with a range of 0 to 100 and a fallback of
  // 60, a stored 101 reads as 60.
  if (e.type != Prefs::Type::Int || e.i < lo || e.i > hi) {
    Debug::LogWarning("controls: the stored " + std::string(key) + " is not a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi) + "; the default is used");
    return fallback;
  }
  return e.i;
}
// A stored 2 is outside 0 to 1, so it gives the fallback rather than counting as on.
bool ReadSwitch(std::string_view key, bool fallback) { return ReadInt(key, 0, 1, fallback ? 1 : 0) != 0; }

// The cameras read their own copy of the flag, so this must follow every change to reduceMotion.
void Apply() { VehicleCameraMotion::reduced = gOptions.reduceMotion; }
}  // namespace

std::string ControlSettings::BindingKey(Action a) { return std::string(PrefKeys::BindingPrefix) + Bindings::Name(a); }

void ControlSettings::Load() {
  for (int i = 0; i < Bindings::kActions; ++i) {
    const auto a = static_cast<Action>(i);
    // Starting from the default means an action with no stored entry is still set below, which
    // replaces any binding left from before Load.
    Binding b = Bindings::Default(a);
    Prefs::Entry e;
    const std::string key = BindingKey(a);
    if (Prefs::Get(key, e)) {
      std::string why;
      if (e.type != Prefs::Type::String)
        Debug::LogWarning("controls: the stored " + key + " is not text; " + Bindings::Name(a) + " keeps its default");
      else if (!Bindings::Decode(e.s, b, &why))
        Debug::LogWarning("controls: the stored " + key + " does not read (" + why + "); " + Bindings::Name(a) +
                          " keeps its default");
    }
    Bindings::Set(a, b);
  }
  // A stored key another action also holds (edited by hand) goes back to its default there.
  for (int i = 0; i < Bindings::kActions; ++i) {
    const auto a = static_cast<Action>(i);
    const Binding& b = Bindings::Get(a);
    bool clash = false;
    for (KeyCode k : b.keys) clash |= Bindings::KeyHolder(k, a) != Action::Count;
    clash |= Bindings::PadHolder(b.pad, a) != Action::Count;
    // An action already on its default is left alone, since resetting it would change nothing. If
    // actions 2 and 5 share a non-default key, 2 is reset first, and 5 then finds the key free and
    // keeps it.
    if (clash && !(b == Bindings::Default(a))) {
      Debug::LogWarning(std::string("controls: the stored ") + BindingKey(a) + " uses an input another action holds; " +
                        Bindings::Name(a) + " keeps its default");
      Bindings::Set(a, Bindings::Default(a));
    }
  }
  SteerFeel f;
  f.keyboardSensitivity = ReadInt(PrefKeys::SteerKeyboard, SteerFeel::kMinSensitivity, SteerFeel::kMaxSensitivity,
                                  SteerFeel::kDefaultSensitivity);
  f.padSensitivity = ReadInt(PrefKeys::SteerPad, SteerFeel::kMinSensitivity, SteerFeel::kMaxSensitivity,
                             SteerFeel::kDefaultSensitivity);
  f.deadZone =
      ReadInt(PrefKeys::StickDeadZone, SteerFeel::kMinDeadZone, SteerFeel::kMaxDeadZone, SteerFeel::kDefaultDeadZone);
  Bindings::SetFeel(f);
  Bindings::SetRumble(ReadSwitch(PrefKeys::Rumble, true),
                      ReadInt(PrefKeys::RumbleStrength, 0, 100, Bindings::kDefaultRumbleStrength));
  gOptions.nitroToggle = ReadSwitch(PrefKeys::NitroToggle, false);
  gOptions.handbrakeToggle = ReadSwitch(PrefKeys::HandbrakeToggle, false);
  gOptions.reduceMotion = ReadSwitch(PrefKeys::ReduceMotion, false);
  Apply();
}

const ControlOptions& ControlSettings::options() { return gOptions; }

// Set the new binding in Bindings first, or the old one is stored again.
void ControlSettings::StoreBinding(Action a) { Prefs::SetString(BindingKey(a), Bindings::Encode(Bindings::Get(a))); }

void ControlSettings::SetFeel(const SteerFeel& f) {
  Bindings::SetFeel(f);
  // The values are read back so that the store holds what Bindings kept, not what was passed in.
  const SteerFeel& now = Bindings::feel();
  Prefs::SetInt(PrefKeys::SteerKeyboard, now.keyboardSensitivity);
  Prefs::SetInt(PrefKeys::SteerPad, now.padSensitivity);
  Prefs::SetInt(PrefKeys::StickDeadZone, now.deadZone);
}

void ControlSettings::SetRumble(bool on, int strengthPercent) {
  Bindings::SetRumble(on, strengthPercent);
  Prefs::SetInt(PrefKeys::Rumble, on ? 1 : 0);
  // The strength is stored even when rumble is off, so it is still there when rumble is turned on
  // again.
  Prefs::SetInt(PrefKeys::RumbleStrength, Bindings::rumbleStrength());
}

void ControlSettings::SetNitroToggle(bool on) {
  gOptions.nitroToggle = on;
  Prefs::SetInt(PrefKeys::NitroToggle, on ? 1 : 0);
}
void ControlSettings::SetHandbrakeToggle(bool on) {
  gOptions.handbrakeToggle = on;
  Prefs::SetInt(PrefKeys::HandbrakeToggle, on ? 1 : 0);
}
void ControlSettings::SetReduceMotion(bool on) {
  gOptions.reduceMotion = on;
  Prefs::SetInt(PrefKeys::ReduceMotion, on ? 1 : 0);
  Apply();
}

void ControlSettings::ResetToDefaults() {
  Prefs::Batch batch;
  for (int i = 0; i < Bindings::kActions; ++i) Prefs::DeleteKey(BindingKey(static_cast<Action>(i)));
  for (std::string_view k :
       {PrefKeys::SteerKeyboard, PrefKeys::SteerPad, PrefKeys::StickDeadZone, PrefKeys::Rumble,
        PrefKeys::RumbleStrength, PrefKeys::NitroToggle, PrefKeys::HandbrakeToggle, PrefKeys::ReduceMotion})
    Prefs::DeleteKey(k);
  // Deleting the entries only affects the next Load, so the live state is reset here too. These
  // values must match the fallbacks in Load, or the controls would change at the next start.
  Bindings::ResetToDefaults();
  Bindings::SetFeel(SteerFeel{});
  Bindings::SetRumble(true, Bindings::kDefaultRumbleStrength);
  gOptions = ControlOptions{};
  Apply();
}

}  // namespace wl
