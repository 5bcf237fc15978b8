// `wakeline prefs ...`: a command-line view of the preference store.
#pragma once

#include <string>
#include <vector>

namespace wl {

// args are the words after "prefs". Returns the process exit code.
int RunPrefsCommand(const std::vector<std::string>& args);

}  // namespace wl
