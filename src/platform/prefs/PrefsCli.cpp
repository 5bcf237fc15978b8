#include "platform/prefs/PrefsCli.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"
#include "platform/runner/Runner.h"

namespace wl {

namespace {
int Usage() {
  std::fputs("usage: wakeline prefs list | get KEY | set KEY VALUE (--int|--float|--string) | delete KEY [--data-dir DIR]\n",
             stderr);
  return 2;
}
}  // namespace

int RunPrefsCommand(const std::vector<std::string>& in) {
  std::string dataDir;
  std::vector<std::string> words;
  std::string type;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == "--data-dir") {
      if (i + 1 >= in.size()) return Usage();
      dataDir = in[++i];
    } else if (in[i].rfind("--data-dir=", 0) == 0) {
      dataDir = in[i].substr(11);
    } else if (in[i] == "--int" || in[i] == "--float" || in[i] == "--string") {
      type = in[i].substr(2);
    } else {
      words.push_back(in[i]);
    }
  }
  if (words.empty()) return Usage();
  const std::string& cmd = words[0];
  if (dataDir.empty()) dataDir = DefaultDataDir();
  Debug::SetEcho(true);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  std::string error;
  if (!Prefs::Open(dataDir, error)) {
    std::fprintf(stderr, "wakeline prefs: %s\n", error.c_str());
    return 2;
  }
  int code = 0;
  if (cmd == "list" && words.size() == 1) {
    std::vector<Prefs::Entry> all;
    Prefs::List(all);
    for (auto& e : all) {
      std::string v = e.type == Prefs::Type::String ? e.s : Prefs::ValueJson(e);
      std::printf("%s %s %s\n", e.key.c_str(), Prefs::TypeName(e.type), v.c_str());
    }
  } else if (cmd == "get" && words.size() == 2) {
    std::vector<Prefs::Entry> all;
    Prefs::List(all);
    code = 1;
    for (auto& e : all)
      if (e.key == words[1]) {
        std::string v = e.type == Prefs::Type::String ? e.s : Prefs::ValueJson(e);
        std::printf("%s\n", v.c_str());
        code = 0;
      }
  } else if (cmd == "set" && words.size() == 3 && !type.empty()) {
    const std::string& v = words[2];
    try {
      size_t used = 0;
      if (type == "int") {
        int x = std::stoi(v, &used);
        if (used != v.size()) throw std::invalid_argument(v);
        Prefs::SetInt(words[1], x);
      } else if (type == "float") {
        float x = std::stof(v, &used);
        if (used != v.size()) throw std::invalid_argument(v);
        Prefs::SetFloat(words[1], x);
      } else {
        Prefs::SetString(words[1], v);
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "wakeline prefs: '%s' is not a valid %s\n", v.c_str(), type.c_str());
      code = 2;
    }
  } else if (cmd == "delete" && words.size() == 2) {
    Prefs::DeleteKey(words[1]);
  } else {
    code = Usage();
  }
  Prefs::Close();
  return code;
}

}  // namespace wl
