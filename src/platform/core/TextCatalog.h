// Texts that platform and package code show, in the game's language: the game sets the lookup when
// its translations load; without one the English text stands. Patterns mark a number with "{n}"
// (or a time with "{t}") so each language puts it where its grammar wants.
#pragma once

#include <cstdio>
#include <initializer_list>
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
  struct Fill {
    const char* mark;  // "{n}"
    const char* text;
  };
  // Writes the pattern into out (cut to size) with each mark replaced by its text; allocates
  // nothing, so labels rewritten every frame can use it.
  static void Compose(char* out, size_t size, const std::string& pattern, std::initializer_list<Fill> fills) {
    if (size == 0) return;
    size_t o = 0;
    for (size_t i = 0; i < pattern.size() && o + 1 < size;) {
      const Fill* hit = nullptr;
      for (const Fill& f : fills)
        if (pattern.compare(i, std::char_traits<char>::length(f.mark), f.mark) == 0) hit = &f;
      if (!hit) {
        out[o++] = pattern[i++];
        continue;
      }
      for (const char* t = hit->text; *t && o + 1 < size;) out[o++] = *t++;
      i += std::char_traits<char>::length(hit->mark);
    }
    out[o] = 0;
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
