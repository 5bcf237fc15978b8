// Texts that platform and package code show, in the game's language: the game sets the lookup when
// its translations load; without one the English text stands. Patterns mark a number with "{n}"
// (or a time with "{t}") so each language puts it where its grammar wants.
#pragma once

#include <string>

namespace wl {

class TextCatalog {
 public:
  using Lookup = const std::string& (*)(const std::string& key, const std::string& english);
  static void SetLookup(Lookup f) { State().lookup = f; }
  static const std::string& Get(const std::string& key, const std::string& english) {
    const Lookup f = State().lookup;
    return f ? f(key, english) : english;
  }
  // Moves on at every language change, so a label written once can tell it is out of date.
  static int generation() { return State().generation; }
  static void Changed() { ++State().generation; }

 private:
  struct S {
    Lookup lookup = nullptr;
    int generation = 0;
  };
  static S& State() {
    static S s;
    return s;
  }
};

}  // namespace wl
