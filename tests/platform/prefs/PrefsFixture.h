// Shared pieces of the store's tests: a fresh data folder per test, the log as lines, running
// code in a forked child, and running the wakeline executable.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/prefs/Prefs.h"

extern char** environ;

namespace wl::test {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wl_prefs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    EngineEvents::Get().logged.push_back([this](LogLevel l, const std::string& t) {
      logs.push_back((l == LogLevel::Error ? "error: " : (l == LogLevel::Warning ? "warning: " : "")) + t);
    });
  }
  void TearDown() override {
    Prefs::Close();
    EngineEvents::Get().Clear();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void OpenOrFail(const fs::path& d) {
    std::string error;
    ASSERT_TRUE(Prefs::Open(d.string(), error)) << error;
  }
  fs::path file() const { return dir_ / Prefs::kFileName; }
  fs::path backup() const { return dir_ / Prefs::kBackupName; }

  bool LogContains(const std::string& s) const {
    for (auto& l : logs)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  std::string AllLogs() const {
    std::string out;
    for (auto& l : logs) out += l + "\n";
    return out;
  }
  // Files in the data folder whose names start with prefix.
  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  std::vector<std::string> logs;
};

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs body in a forked child and returns its exit code (or 128 + the signal that ended it).
// The child leaves with _exit so the parent's test state is never torn down twice.
inline int InChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the wakeline executable with its standard output and error kept in files under scratch.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

inline ToolRun Wakeline(const fs::path& scratch, std::vector<std::string> args) {
  args.insert(args.begin(), WL_WAKELINE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Named per process and call: tests run in parallel and share the scratch folder.
  static int calls = 0;
  const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++calls);
  const fs::path out = scratch / ("wl-stdout-" + tag + ".txt"), err = scratch / ("wl-stderr-" + tag + ".txt");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ToolRun r;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadBytes(out);
  r.err = ReadBytes(err);
  std::error_code ec;
  fs::remove(out, ec);
  fs::remove(err, ec);
  return r;
}

}  // namespace wl::test
