// The script's actions: one function per action and the table that names them.
#include "platform/runner/ScriptActions.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/InputFiles.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PoseNames.h"
#include "platform/prefs/Prefs.h"
#include "platform/runner/FieldWriter.h"
#include "platform/runner/GamepadSDL.h"
#include "platform/runner/Runner.h"
#include "platform/ui/Button.h"

namespace wl {

using json = nlohmann::ordered_json;

namespace {

// Searches with the flag false first and with true only if that finds nothing, so a component the
// first search can see is preferred. An unknown type and a type with no instance both give
// nullptr, and the callers report them alike as "no live".
Component* FindLive(const std::string& typeName) {
  const TypeInfo* t = TypeRegistry::Find(typeName);
  if (!t) return nullptr;
  if (Component* c = FindObjectOfType(*t, false)) return c;
  return FindObjectOfType(*t, true);
}

// The pattern for the checks in this file: nullptr when the value will do, otherwise the end of a
// sentence. ValidateScript puts the file, step and key in front, as in "run.json: step 0: 'key'
// takes a string".
const char* AString(const nlohmann::json& v) { return v.is_string() ? nullptr : "takes a string"; }

bool IsInt(const nlohmann::json& v) {
  // The parser stores numbers without a minus sign as unsigned. They are compared as unsigned
  // first, because 18446744073709551615 read as int64_t would become -1 and pass the test below.
  // 2.0 is a float to the parser and is refused.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
  return v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
}
// A number a float holds (no infinity from an overlong exponent).
bool IsFloat(const nlohmann::json& v) {
  return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
}
// An empty array passes: a dump with "fields": [] then writes an empty object, unlike one without
// "fields", which writes them all.
bool IsStringArray(const nlohmann::json& v) {
  return v.is_array() && std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_string(); });
}

// Converts strictly by the kind the operation declares. A Float takes 2 as well as 2.5, but an Int
// refuses 2.0. None requires null, which is what Call passes when the step has no "arg"; for the
// other kinds that same null sets ok to false. The returned Arg means something only when ok is
// true.
Arg ArgFrom(const nlohmann::json& a, ArgKind want, bool& ok) {
  ok = true;
  switch (want) {
    case ArgKind::None: ok = a.is_null(); return Arg{};
    case ArgKind::Int: ok = IsInt(a); return ok ? Arg::Int(a.get<int>()) : Arg{};
    case ArgKind::Float: ok = IsFloat(a); return ok ? Arg::Float(a.get<float>()) : Arg{};
    case ArgKind::String: ok = a.is_string(); return ok ? Arg::String(a.get<std::string>()) : Arg{};
  }
  ok = false;
  return Arg{};
}

const char* AScreenshotFile(const nlohmann::json& v) {
  if (!v.is_string()) return "takes a file name";
  const std::string& f = v.get_ref<const std::string&>();
  // The length test asks for at least one character before the ending and keeps size() - 4 from
  // wrapping round on short text. Case counts, so "a.PNG" is refused.
  if (f.size() < 5 || f.compare(f.size() - 4, 4, ".png") != 0) return "takes a file name ending in .png";
  return nullptr;
}

// Used when the script is validated and again by PrefsSet. Booleans, null, arrays and objects are
// refused, since PrefsSet has just three types to write.
const char* PrefsValues(const nlohmann::json& v) {
  if (!v.is_object()) return "takes an object of keys and values";
  for (auto& [k, e] : v.items()) {
    if (e.is_number_integer()) {
      if (!IsInt(e)) return "takes integers from -2147483648 to 2147483647";
    } else if (e.is_number_float()) {
      if (!IsFloat(e)) return "takes numbers a float can hold";
    } else if (!e.is_string()) {
      return "values are integers, numbers or strings";
    }
  }
  return nullptr;
}

const char* ANumberOfDegrees(const nlohmann::json& v) {
  // IsFloat comes first because reading a string or an object as a number would throw.
  return IsFloat(v) && std::fabs(v.get<double>()) <= 180.0 ? nullptr : "takes degrees from -180 to 180";
}

const char* AStringList(const nlohmann::json& v) { return IsStringArray(v) ? nullptr : "takes an array of key names"; }

// Validation checked only that the name is a string, so an unknown key comes to light here, when
// the step runs, and fails the run.
void Key(ScriptSession& session, const nlohmann::json& s) {
  KeyCode k = KeyCodeFromName(s["key"].get<std::string>());
  if (k == KeyCode::None) return session.Error("unknown key " + ShownValue(s["key"].get<std::string>()));
  std::string state = s.value("state", "press");
  if (state == "press")
    Input::FeedKeyPress(k);
  else if (state == "down")
    Input::FeedKey(k, true);
  else if (state == "up")
    Input::FeedKey(k, false);
  else
    session.Error("key state must be press, down or up");
}

// "value" has to be looked for here: ValidateScript checks each key on its own and does not know
// that this action needs a second one.
void Axis(ScriptSession& session, const nlohmann::json& s) {
  if (!s.contains("value") || !s["value"].is_number()) return session.Error("axis needs a numeric value");
  Input::FeedAxis(s["axis"].get<std::string>(), s["value"].get<float>());
}

// Scripts give positions for a 1280x720 picture whatever the real size. On a 2560x1440 screen x
// 320, y 180 becomes 640, (720 - 180) * 2 = 1080, measured from the bottom. A missing x or y is 0,
// the left or top edge.
void Pointer(ScriptSession& session, const nlohmann::json& s) {
  std::string ph = s["pointer"].get<std::string>();
  float x = s.value("x", 0.0f), y = s.value("y", 0.0f);
  // Reference pixels (1280x720, origin top-left) to screen pixels (origin bottom-left).
  Vector2 p{x * Screen::width / 1280.0f, (720.0f - y) * Screen::height / 720.0f};
  int id = s.value("id", 0);
  if (ph == "down" || ph == "move")
    Input::FeedPointer(id, p, true);
  else if (ph == "up")
    Input::FeedPointer(id, p, false);
  else
    session.Error("pointer must be down, move or up");
}

// Finds a button by what it does and not by where it is: the first one that can be pressed and has
// a handler bound to Component.Operation. The text is split at its first dot. If several buttons
// match, the order FindObjectsOfType returns them in decides.
void Click(ScriptSession& session, const nlohmann::json& s) {
  std::string op = s["click"].get<std::string>();
  size_t dot = op.find('.');
  if (dot == std::string::npos) return session.Error("click needs Component.Operation, got " + ShownValue(op));
  std::string tn = op.substr(0, dot), mn = op.substr(dot + 1);
  std::vector<Component*> buttons;
  FindObjectsOfType(Button::StaticType(), buttons, false);
  for (Component* c : buttons) {
    auto* b = static_cast<Button*>(c);
    // Passing over buttons that cannot be pressed lets a usable one with the same binding be found
    // further on.
    if (!b->CanPress()) continue;
    for (const BoundCall& bc : b->onClick) {
      Component* t = bc.target.get();
      // A handler's target may be null, so that is tested before its type is read. The type name
      // must be equal; a base type's name does not match.
      if (!t || !bc.method || t->GetType().name() != tn || bc.method->name != mn) continue;
      if (s.contains("arg")) {
        const auto& a = s["arg"];
        // The kinds must agree as well as the values: a Float binding of 2 matches 2 or 2.0, an
        // Int binding of 2 matches only 2. A binding without an argument matches no "arg". A step
        // without "arg" takes the first binding whatever its argument is.
        bool match = (bc.arg.kind == ArgKind::Int && IsInt(a) && a.get<int>() == bc.arg.i) ||
                     (bc.arg.kind == ArgKind::Float && IsFloat(a) && a.get<float>() == bc.arg.f) ||
                     (bc.arg.kind == ArgKind::String && a.is_string() && a.get<std::string>() == bc.arg.s);
        if (!match) continue;
      }
      // Press acts on the whole button, not just on the handler that matched. Returning straight
      // away keeps the loops from going on over lists that the press may have changed.
      b->Press();
      return;
    }
  }
  session.Error("no visible, interactable button is bound to " + ShownValue(op) +
                (s.contains("arg") ? " with arg " + ShownValue(s["arg"].dump()) : ""));
}

// No such object, an object without a Button and a button that cannot be pressed all give the same
// error. Unlike click, this tells apart buttons that share a binding.
void ClickPath(ScriptSession& session, const nlohmann::json& s) {
  std::string path = s["click_path"].get<std::string>();
  GameObject* go = GameObject::Find(path);
  auto* b = go ? go->GetComponent<Button>() : nullptr;
  if (!b || !b->CanPress()) return session.Error("no visible, interactable button at " + ShownValue(path));
  b->Press();
}

// Invokes the operation on the component itself, so no button has to be visible or even exist. The
// type, the operation and the argument are checked in that order, each with its own error, before
// anything is invoked.
void Call(ScriptSession& session, const nlohmann::json& s) {
  std::string op = s["call"].get<std::string>();
  size_t dot = op.find('.');
  if (dot == std::string::npos) return session.Error("call needs Component.Operation, got " + ShownValue(op));
  Component* c = FindLive(op.substr(0, dot));
  if (!c) return session.Error("no live " + ShownValue(op.substr(0, dot)));
  const MethodInfo* m = c->GetType().FindMethod(op.substr(dot + 1));
  if (!m) return session.Error(ShownValue(op.substr(0, dot)) + " has no operation " + ShownValue(op.substr(dot + 1)));
  bool ok = false;
  // A missing "arg" is passed as null, so it is accepted only for an operation that takes no
  // argument.
  Arg a = ArgFrom(s.contains("arg") ? s["arg"] : nlohmann::json(), m->arg, ok);
  if (!ok) return session.Error(ShownValue(op) + " got the wrong argument");
  m->invoke(c, a);
}

// Reads the fields straight from the component's memory through its type information. The line is
// written at the end, so an unknown field name gives an error and no partial dump.
void Dump(ScriptSession& session, const nlohmann::json& s) {
  std::string tn = s["dump"].get<std::string>();
  Component* c = FindLive(tn);
  if (!c) return session.Error("no live " + ShownValue(tn));
  json fields = json::object();
  if (s.contains("fields")) {
    for (auto& fn : s["fields"]) {
      const FieldInfo* f = c->GetType().FindField(fn.get<std::string>());
      if (!f) return session.Error(ShownValue(tn) + " has no field " + ShownValue(fn.get<std::string>()));
      fields[f->name] = FieldJson(f->type, f->address(c));
    }
  } else {
    std::vector<const FieldInfo*> all;
    c->GetType().AllFields(all);
    for (const FieldInfo* f : all) fields[f->name] = FieldJson(f->type, f->address(c));
  }
  session.Line({{"type", "dump"}, {"component", tn}, {"fields", fields}});
}

void PrefsSet(ScriptSession& session, const nlohmann::json& s) {
  // All the values are checked before the first is written, so a bad one leaves the store
  // untouched. The number's form picks the stored type: 1 goes in as an integer, 1.0 as a float.
  if (const char* why = PrefsValues(s["prefs_set"])) return session.Error(std::string("prefs_set ") + why);
  for (auto& [k, v] : s["prefs_set"].items()) {
    if (v.is_number_integer())
      Prefs::SetInt(k, v.get<int>());
    else if (v.is_number_float())
      Prefs::SetFloat(k, v.get<float>());
    else
      Prefs::SetString(k, v.get<std::string>());
  }
}

// Looks the keys up in the store's own listing, so each value is traced with the type it is stored
// as.
void PrefsDump(ScriptSession& session, const nlohmann::json& s) {
  json values = json::object();
  for (auto& k : s["prefs_dump"]) {
    std::string key = k.get<std::string>();
    std::vector<Prefs::Entry> all;
    Prefs::List(all);
    // Stays null when the store has no such key, which the trace can then tell apart from a stored
    // 0 or empty string.
    json v = nullptr;
    for (auto& e : all)
      if (e.key == key) v = json::parse(Prefs::ValueJson(e));
    values[key] = v;
  }
  session.Line({{"type", "prefs"}, {"values", values}});
}

// Puts text on the clipboard, as a player copying it from a chat would.
void ClipboardText(ScriptSession& session, const nlohmann::json& s) {
  if (!Clipboard::SetText(s["clipboard"].get<std::string>())) session.Error("clipboard: the system refused the text");
}

void Screenshot(ScriptSession& session, const nlohmann::json& s) {
  auto& hook = GameSession::ScreenshotHook();
  std::string err;
  const std::string file = s["screenshot"].get<std::string>();
  // The file is checked before the hook, so a bad file name gives the same error in a run without
  // a renderer.
  if (!ScreenshotFileAllowed(file, err)) return session.Error("screenshot refused: " + err);
  if (!hook) return session.Error("screenshots need the renderer (run without --headless or with a render backend)");
  if (!hook(file, err)) session.Error("screenshot failed: " + err);
}

// A virtual game controller: "attach" ("attach_without_triggers" for a pad that has none,
// "attach_unmapped" for a joystick with no mapping), "detach", a button with a state, or an axis
// with a value.
void Pad(ScriptSession& session, const nlohmann::json& s) {
  const std::string what = s["pad"].get<std::string>();
  std::string err;
  if (what == "attach" || what == "attach_without_triggers" || what == "attach_unmapped") {
    const auto kind = what == "attach"                    ? sdl_input::VirtualPad::Standard
                      : what == "attach_without_triggers" ? sdl_input::VirtualPad::WithoutTriggers
                                                          : sdl_input::VirtualPad::Unmapped;
    if (!sdl_input::AttachVirtualPad(err, kind)) session.Error("pad: " + err);
    return;
  }
  if (what == "detach") return sdl_input::DetachVirtualPad();
  // Placed after attach and detach, so those work without a pad, while buttons and axes are
  // refused until one is attached.
  if (!sdl_input::virtualPadAttached()) return session.Error("pad: attach a pad first");
  // The presence of "value" is what makes the name an axis: {"pad": "leftx", "value": 0.5} moves a
  // stick, {"pad": "a"} presses a button.
  if (s.contains("value")) {
    if (!sdl_input::SetVirtualAxis(what, s["value"].get<float>()))
      session.Error("pad: unknown axis " + ShownValue(what));
    return;
  }
  // The default is down, not a press and release as for "key", so letting the button go takes
  // another step with "state": "up".
  const std::string state = s.value("state", "down");
  if (state != "down" && state != "up") return session.Error("pad: a button's state is down or up");
  if (!sdl_input::SetVirtualButton(what, state == "down")) session.Error("pad: unknown button " + ShownValue(what));
}

// The accelerometer of a device tilted this many degrees to the right (a steering turn) from upright.
void Tilt(ScriptSession&, const nlohmann::json& s) {
  const float a = s["tilt"].get<float>() * Mathf::Deg2Rad;
  // A vector of length 1: upright gives (0, 1, 0), 30 degrees gives about (-0.5, 0.87, 0) and 90
  // degrees gives (-1, 0, 0).
  Input::FeedAcceleration(true, {-std::sin(a), std::cos(a), 0.0f});
}

// The window loses the keyboard's focus (the player clicked another window), as a window hears it.
void Focus(ScriptSession& session, const nlohmann::json& s) {
  if (s["focus"].get<std::string>() != "lost") return session.Error("focus: the only event is \"lost\"");
  Input::FeedFocusLost();
}

// Rounded to a tenth of a millimetre (or of a thousandth of a degree): readable, stable traces.
double Rounded(float v, double perUnit) { return std::round(v * perUnit) / perUnit + 0.0; }
json Metres(Vector3 v) {
  return {Rounded(v.x * kMetresPerUnit, 1e4), Rounded(v.y * kMetresPerUnit, 1e4), Rounded(v.z * kMetresPerUnit, 1e4)};
}

// Where an object is and how it moves: a named vehicle or an object path, in metres and degrees.
void Pose(ScriptSession& session, const nlohmann::json& s) {
  const std::string who = s["pose"].get<std::string>();
  const PoseNames& names = PoseNames::InUse();
  // The lookup of names is optional and goes first, so a vehicle's name wins over an object path
  // spelt the same. Without a match the text is tried as a path.
  GameObject* go = names.find ? names.find(who) : nullptr;
  if (!go) go = GameObject::Find(who);
  if (!go) return session.Error("pose: nothing is called " + who);
  Transform* t = go->transform();
  // The body may sit on a parent, so a part of a vehicle reports the velocity of the body that
  // carries it. With no body at all the velocity is traced as zero.
  const Rigidbody* body = go->GetComponentInParent<Rigidbody>();
  const Vector3 e = t->eulerAngles();
  // Stays null when there is no speed reading for this object, so that it is not mistaken for
  // standing still.
  json speed = nullptr;
  if (float reading = 0; names.speedReading && names.speedReading(go, reading)) speed = Rounded(reading, 1e3);
  session.Line({{"type", "pose"},
                {"who", who},
                {"path", go->path()},
                {"position", Metres(t->position())},
                {"euler", {Rounded(e.x, 1e3), Rounded(e.y, 1e3), Rounded(e.z, 1e3)}},
                {"velocity", Metres(body ? body->velocity() : Vector3{})},
                {"speed", speed}});
  if (s.contains("every")) {
    nlohmann::json again = s;  // the repeats themselves start no more repeats
    again.erase("every");
    // A "t" or "after" left in the copy has no effect, because repeats go by their own due time
    // and are not put through StepDue.
    session.Repeat(again, s["every"].get<double>());
  }
}

// Raises a flag; no further step runs after this one and Step then returns false. It is a normal
// end, with exit code 0 unless something failed earlier.
void Quit(ScriptSession& session, const nlohmann::json&) { session.Quit(); }

// The README's table of actions, in its order.
const ScriptAction kActions[] = {
    {"key", AString, Key},
    {"axis", AString, Axis},
    {"pointer", AString, Pointer},
    {"click", AString, Click},
    {"click_path", AString, ClickPath},
    {"call", AString, Call},
    {"dump", AString, Dump},
    {"prefs_set", PrefsValues, PrefsSet},
    {"prefs_dump", AStringList, PrefsDump},
    {"screenshot", AScreenshotFile, Screenshot},
    {"pad", AString, Pad},
    {"tilt", ANumberOfDegrees, Tilt},
    {"focus", AString, Focus},
    {"pose", AString, Pose},
    {"quit", nullptr, Quit},
    {"clipboard", AString, ClipboardText},
};

const char* ANumber(const nlohmann::json& v) { return IsFloat(v) ? nullptr : "takes a number"; }
const char* AnInt(const nlohmann::json& v) { return IsInt(v) ? nullptr : "takes an integer"; }
// Checks only that some kind of argument could hold the value. Which kind the operation wants is
// known once its component has been found, so Call and Click check that when the step runs.
const char* AnArg(const nlohmann::json& v) {
  if (v.is_number_integer()) return IsInt(v) ? nullptr : "takes integers from -2147483648 to 2147483647";
  if (v.is_number_float()) return IsFloat(v) ? nullptr : "takes numbers a float can hold";
  return v.is_string() ? nullptr : "takes an integer, a number or a string";
}
const char* AFieldList(const nlohmann::json& v) { return IsStringArray(v) ? nullptr : "takes an array of field names"; }
// For keys whose value is free, like "comment", and for the times, which ValidateScript checks
// itself.
const char* Anything(const nlohmann::json&) { return nullptr; }
// At least a frame of 1000 per second apart, so a repeating step cannot stall the run.
const char* AnInterval(const nlohmann::json& v) {
  return IsFloat(v) && v.get<double>() >= 0.001 ? nullptr : "takes seconds, 0.001 or more";
}

// Keys a step may carry besides its action (its time is checked on its own), each with its check.
struct Other {
  const char* key;
  const char* (*check)(const nlohmann::json& value);
};
// Each key is checked by its value alone, not by whether the step's action reads it, so "state"
// beside "tilt" is accepted and ignored. A key in neither table is refused, which catches
// misspellings.
const Other kOthers[] = {{"t", Anything},    {"frame", Anything},    {"after", Anything},   {"state", AString},
                         {"value", ANumber}, {"x", ANumber},         {"y", ANumber},        {"id", AnInt},
                         {"arg", AnArg},     {"fields", AFieldList}, {"comment", Anything}, {"every", AnInterval}};

}  // namespace

// nullptr also serves as the answer "not an action": ValidateScript uses it to sort keys, and
// RunScriptStep to pass over them. The table is static, so the pointer stays good.
const ScriptAction* FindScriptAction(const std::string& key) {
  for (const ScriptAction& a : kActions)
    if (key == a.key) return &a;
  return nullptr;
}

// Looks at the disk as it is now, so it is called right before the picture is written and not when
// the script is validated. A file that does not exist yet is allowed if its folder does.
bool ScreenshotFileAllowed(const std::string& file, std::string& error) {
  namespace fs = std::filesystem;
  if (AScreenshotFile(file)) return error = file + ": the file name must end in .png", false;
  fs::path path(file);
  // A bare file name has an empty parent, which means the current folder.
  fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  if (!fs::is_directory(parent, ec)) return error = parent.string() + " is not an existing folder", false;
  // symlink_status does not follow links, so a link is seen as a link and refused below, even one
  // that points to a PNG file.
  fs::file_status st = fs::symlink_status(path, ec);
  if (st.type() == fs::file_type::not_found) return true;
  if (st.type() != fs::file_type::regular) return error = file + " exists and is not a regular file", false;
  // Only a picture is replaced, never a file of another kind.
  static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  char head[8] = {};
  std::ifstream in(path, std::ios::binary);
  // A file shorter than 8 bytes, an empty one included, fails the read and is refused too.
  if (!in.read(head, 8) || !std::equal(head, head + 8, kPng))
    return error = file + " exists and is not a PNG file", false;
  return true;
}

// Checks every step before any runs, so the actions can read their keys without testing the types
// again. contains comes before each lookup because [] on a const object requires the key to exist.
// Steps are numbered from 0 in the messages.
bool ValidateScript(const nlohmann::json& doc, const std::string& file, std::string& error) {
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array())
    return error = file + ": a script is {\"steps\": [...]}", false;
  size_t i = 0;
  for (auto& s : doc["steps"]) {
    std::string where = file + ": step " + std::to_string(i++);
    if (!s.is_object()) return error = where + " is not an object", false;
    int actions = 0, times = 0;
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string& k = it.key();
      const nlohmann::json& v = it.value();
      const ScriptAction* action = FindScriptAction(k);
      const Other* other =
          std::find_if(std::begin(kOthers), std::end(kOthers), [&](const Other& o) { return k == o.key; });
      if (other == std::end(kOthers)) other = nullptr;
      if (!action && !other) return error = where + ": unknown key '" + ShownValue(k) + "'", false;
      // The comparison adds 1 or 0, so after the loop these hold how many actions and times the
      // step has.
      actions += action != nullptr;
      times += (k == "t" || k == "frame" || k == "after");
      if ((k == "t" || k == "after") && !(v.is_number() && v.get<double>() >= 0 && v.get<double>() <= kMaxRunSeconds))
        return error = where + ": '" + k + "' takes seconds from 0 to 1e9", false;
      // Only an unsigned whole number passes, so -1 and 5.0 are refused. The upper limit is there
      // because StepDue reads the value as int64_t.
      if (k == "frame" && !(v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)))
        return error = where + ": 'frame' takes a frame number, 0 or more", false;
      // An action without a check, such as quit, takes any value. If the key is no action, other
      // cannot be null here, since unknown keys have been refused above.
      const char* want = action ? (action->check ? action->check(v) : nullptr) : other->check(v);
      if (want) return error = where + ": '" + k + "' " + want, false;
    }
    // RunScriptStep runs the first action it meets and returns, so a second one in the same step
    // would be dropped without a word.
    if (actions != 1) return error = where + " needs exactly one action", false;
    if (s.contains("every") && !s.contains("pose")) return error = where + ": 'every' repeats only a pose", false;
    // StepDue goes by the first time it finds, in the order frame, t, after, and would ignore
    // another.
    if (times > 1) return error = where + " has more than one time", false;
  }
  return true;
}

// Passes over keys such as "t" or "x" until it meets the action, then hands it the whole step so
// that it can read those keys itself. It relies on ValidateScript: a step without an action would
// do nothing here.
void RunScriptStep(ScriptSession& session, const nlohmann::json& step) {
  for (auto it = step.begin(); it != step.end(); ++it)
    if (const ScriptAction* action = FindScriptAction(it.key())) return action->run(session, step);
}

}  // namespace wl
