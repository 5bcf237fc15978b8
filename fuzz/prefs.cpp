// The saved-progress store opened over a mutated file: it must open (restoring, moving aside or
// starting anew), serve reads and writes, and close.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    wl::Debug::SetEcho(false);
    return true;
  }();
  (void)quiet;
  const auto& dir = wl::fuzz::Scratch("prefs");
  for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  wl::fuzz::WriteFile(dir / wl::Prefs::kFileName, data, size);
  std::string error;
  if (!wl::Prefs::Open(dir.string(), error)) __builtin_trap();  // the folder is ours alone
  std::vector<wl::Prefs::Entry> all;
  wl::Prefs::List(all);
  for (auto& e : all) {
    (void)wl::Prefs::ValueJson(e);
    (void)wl::Prefs::ValueText(e);
  }
  wl::Prefs::SetInt("Coins", 5);
  wl::Prefs::SetString("Name", "x");
  wl::Prefs::Backup();
  if (wl::Prefs::GetInt("Coins") != 5) __builtin_trap();
  wl::Prefs::Close();
  return 0;
}
