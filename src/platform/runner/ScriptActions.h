// The actions a script step can take. Each is one row of a table: the key that names it, the check
// its value gets when the script is loaded, and what it does when the step runs.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace wl {

// The run a step acts on.
class ScriptSession {
 public:
  // Writes a trace line; the session adds the frame and the time.
  virtual void Line(nlohmann::ordered_json j) = 0;
  // Logs the failure, writes an "error" line and ends the run with exit code 1.
  virtual void Error(const std::string& text) = 0;
  // Ends the run after this step.
  virtual void Quit() = 0;
  // Carries the step out again every `seconds` of play from now until the run ends.
  virtual void Repeat(const nlohmann::json& step, double seconds) = 0;

 protected:
  ~ScriptSession() = default;
};

struct ScriptAction {
  const char* key;
  // Checks the action's value when the script is loaded: returns null when it will do, else the
  // complaint the error puts after the key ("step 3: 'click' takes a string"). Null: any value.
  const char* (*check)(const nlohmann::json& value);
  // Carries out the step (the whole step object: some actions read further keys from it).
  void (*run)(ScriptSession& session, const nlohmann::json& step);
};

// The action a step key names, or null.
const ScriptAction* FindScriptAction(const std::string& key);

// Refuses a malformed script before the run, with the file name and step in the error: unknown
// keys, values of the wrong kind, more than one time, and any step without exactly one action.
bool ValidateScript(const nlohmann::json& doc, const std::string& file, std::string& error);

// Where a script's screenshot may be written: a file name ending in ".png" in a folder that
// exists (none is made), replacing at most an earlier PNG (never another kind of file or a link).
bool ScreenshotFileAllowed(const std::string& file, std::string& error);

// Carries out a step of a validated script.
void RunScriptStep(ScriptSession& session, const nlohmann::json& step);

}  // namespace wl
