// Opening an address starts the desktop's opener and returns at once, however long it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/Application.h"

namespace wl::test {
namespace {

namespace fs = std::filesystem;

TEST(OpenURLTest, ASlowOpenerNeverHoldsUpTheGame) {
  const fs::path dir = fs::temp_directory_path() / ("wl_open_url_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path seen = dir / "seen.txt";
  {
    // An opener that notes its address and process, then takes its time.
    std::ofstream s(dir / "xdg-open");
    // The script writes under a temporary name and then renames it, so the polling below cannot
    // find seen.txt half written. exec lets sleep take over the shell's process, so the id noted
    // from $$ is still the one to kill at the end.
    s << "#!/bin/sh\necho \"$$ $1\" > '" << seen.string() << ".tmp'\nmv '" << seen.string() << ".tmp' '"
      << seen.string() << "'\nexec sleep 30\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  const bool wasHeadless = Application::headless();
  Application::SetHeadless(false);

  const auto start = std::chrono::steady_clock::now();
  Application::OpenURL("https://wakeline.example/more-games");
  const auto took = std::chrono::steady_clock::now() - start;

  Application::SetHeadless(wasHeadless);
  ::setenv("PATH", oldPath.c_str(), 1);
  // The opener sleeps for 30 seconds, so a call that waited for it would go far past this limit.
  EXPECT_LT(took, std::chrono::milliseconds(500));
  // The opener runs on its own after OpenURL returns, so its note may come late; this waits up to
  // 100 * 20 ms = 2 s.
  for (int i = 0; i < 100 && !fs::exists(seen); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(seen);
  // Stays 0 if no note was written, and the kill is then skipped.
  long pid = 0;
  std::string url;
  in >> pid >> url;
  EXPECT_EQ(url, "https://wakeline.example/more-games");
  if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wl::test
