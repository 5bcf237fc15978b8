/*
 * Turns one command line into one operation on the preference store and an exit code.
 * RunPrefsCommand sorts the arguments into options and words, checks the word count and any typed
 * value, and only then opens the store, so a malformed command touches no file. Reads print to
 * stdout and complaints go to stderr, which keeps piped output free of messages. Once Open has
 * succeeded, every path out runs Close. The result is 0 on success, 1 when get finds no such key,
 * and 2 for bad usage or a failed open, read, save or output.
 */
#include "platform/prefs/PrefsCli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/InputFiles.h"
#include "platform/prefs/Prefs.h"

namespace wl {

namespace {

constexpr const char* kUsage =
    "usage: wakeline prefs [--data-dir DIR] list\n"
    "       wakeline prefs [--data-dir DIR] get KEY\n"
    "       wakeline prefs [--data-dir DIR] set KEY VALUE (--int|--float|--string)\n"
    "       wakeline prefs [--data-dir DIR] delete KEY\n"
    "options may come before or after the subcommand; '--' ends the options\n";

// Returns the exit code as well as printing, so a caller can report and leave in one statement. An
// empty why prints the usage text alone.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "wakeline prefs: %s\n", why.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

// The game's own default save folder, so the tool looks where the game writes.
std::string DefaultFolder() {
  // An empty variable counts as unset. With neither variable usable the path is relative to the
  // working directory: ./.local/share/wakeline.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/wakeline";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/wakeline";
}

// Accepts v only if the whole text is one number in range. from_chars skips no spaces and takes no
// leading plus, so "12abc", " 5" and "+5" all give nullopt, as does 3000000000 for an int.
template <class T>
std::optional<T> ParseNumber(const std::string& v) {
  T x{};
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
  if (ec != std::errc() || end != v.data() + v.size() || v.empty()) return std::nullopt;
  // from_chars reads "inf" and "nan" as valid floats; they are refused here.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// Every byte of a key or value, NUL included.
void Print(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& in) {
  std::string dataDir;
  std::vector<std::string> words;
  std::string type;
  bool optionsEnded = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const std::string& a = in[i];
    // Only a leading "--" marks an option, so "-5" stays a word and can be a value. A key or value
    // that itself starts with "--" must follow a bare "--".
    if (optionsEnded || a.size() < 2 || a.rfind("--", 0) != 0) {
      words.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--data-dir") {
      if (i + 1 >= in.size()) return Usage("--data-dir needs a folder");
      // Advancing i consumes the folder, so it is not examined again as an option or word.
      dataDir = in[++i];
      if (dataDir.empty()) return Usage("--data-dir needs a folder, got an empty one");
    } else if (a.rfind("--data-dir=", 0) == 0) {
      dataDir = a.substr(11);
      if (dataDir.empty()) return Usage("--data-dir needs a folder, got an empty one");
    } else if (a == "--int" || a == "--float" || a == "--string") {
      // Repeating the same type is harmless; two different ones are an error.
      if (!type.empty() && type != a.substr(2)) return Usage("give one value type");
      type = a.substr(2);
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      return Usage("unknown option " + ShownValue(a));
    }
  }
  if (words.empty()) return Usage("");
  const std::string cmd = words[0];
  // The counts include the subcommand itself: set KEY VALUE is 3 words, reported as 2 arguments.
  // Zero marks an unknown subcommand.
  const size_t argsWanted = cmd == "list" ? 1 : cmd == "get" || cmd == "delete" ? 2 : cmd == "set" ? 3 : 0;
  if (argsWanted == 0) return Usage("unknown subcommand " + ShownValue(cmd));
  if (words.size() != argsWanted) return Usage(cmd + " takes " + std::to_string(argsWanted - 1) + " argument(s)");
  if (cmd == "set" && type.empty()) return Usage("set needs --int, --float or --string");
  if (cmd != "set" && !type.empty()) return Usage("--" + type + " only goes with set");

  // Check the value before touching the store, so bad input changes nothing.
  std::optional<int> asInt;
  std::optional<float> asFloat;
  if (cmd == "set" && type == "int" && !(asInt = ParseNumber<int>(words[2]))) {
    std::fprintf(stderr, "wakeline prefs: '%s' is not a valid int\n", words[2].c_str());
    return 2;
  }
  if (cmd == "set" && type == "float" && !(asFloat = ParseNumber<float>(words[2]))) {
    std::fprintf(stderr, "wakeline prefs: '%s' is not a valid float\n", words[2].c_str());
    return 2;
  }

  if (dataDir.empty()) dataDir = DefaultFolder();
  // The store's log (a damaged file moved aside, a failed write) goes to standard error.
  Debug::SetEcho(true);
  std::string error;
  if (!Prefs::Open(dataDir, error)) {
    std::fprintf(stderr, "wakeline prefs: %s\n", error.c_str());
    return 2;
  }
  // A store that could not be read has nothing true to show: say why instead of an empty list.
  if (std::string why; (cmd == "list" || cmd == "get") && Prefs::detached(&why)) {
    std::fprintf(stderr, "wakeline prefs: cannot read the saved progress: %s\n", why.c_str());
    // Open succeeded even though the saved values were not read, so the store still has to be
    // closed.
    Prefs::Close();
    return 2;
  }
  int code = 0;
  if (cmd == "list") {
    std::vector<Prefs::Entry> all;
    Prefs::List(all);
    for (auto& e : all) {
      Print(e.key);
      std::printf(" %s ", Prefs::TypeName(e.type));
      Print(Prefs::ValueText(e));
      std::fputc('\n', stdout);
    }
  } else if (cmd == "get") {
    Prefs::Entry e;
    if (Prefs::Get(words[1], e)) {
      Print(Prefs::ValueText(e));
      std::fputc('\n', stdout);
    } else {
      // Nothing is printed for an absent key, whereas a stored empty string prints a blank line
      // and gives 0.
      code = 1;
    }
  } else if (cmd == "set") {
    const std::string& key = words[1];
    // These test whether a number was parsed, not its value, so 0 is still stored as a number.
    // Both are empty only for --string.
    if (asInt)
      Prefs::SetInt(key, *asInt);
    else if (asFloat)
      Prefs::SetFloat(key, *asFloat);
    else
      Prefs::SetString(key, words[2]);
    // A failed write has already logged why; the tool must not claim success.
    if (Prefs::unsavedChanges() > 0) code = 2;
  } else if (cmd == "delete") {
    // Deleting an absent key changes nothing and is not an error.
    Prefs::DeleteKey(words[1]);
    if (Prefs::unsavedChanges() > 0) code = 2;
  }
  Prefs::Close();
  // Output is buffered, so a full disk may show up only at this flush; that failure replaces
  // whatever code was set.
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "wakeline prefs: cannot write the output\n");
    return 2;
  }
  return code;
}

}  // namespace wl
