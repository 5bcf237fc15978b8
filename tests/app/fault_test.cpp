// Faults through the real executable: kill -9 at random moments of races and scene loads, a full
// disk and a read-only folder during a race, two games on one folder with the lock file removed,
// and a scene that cannot be loaded during the run.
//   WL_KILL_TRIALS=1000 build/debug/wl_tests_reliability --gtest_filter='*Kill*'   (the long run)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/Prefs.h"

namespace wl::test {
namespace {

namespace fs = std::filesystem;

struct Limits {
  rlim_t fileSize = RLIM_INFINITY;
  bool dropToNobody = false;
  fs::path executable = WL_WAKELINE;
};

constexpr uid_t kNobody = 65534;

// Starts the game with its standard error in errFile; returns the child's process id.
pid_t Start(const std::vector<std::string>& args, const fs::path& errFile, const Limits& limits = {},
            const fs::path& outFile = "/dev/null") {
  std::vector<std::string> all = {limits.executable.string()};
  all.insert(all.end(), args.begin(), args.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 2);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) ::dup2(out, 1);
    if (limits.dropToNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
    if (limits.fileSize != RLIM_INFINITY) {
      rlimit r{limits.fileSize, limits.fileSize};
      ::setrlimit(RLIMIT_FSIZE, &r);
    }
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunGame(const std::vector<std::string>& args, const fs::path& errFile, const Limits& limits = {}) {
  return Wait(Start(args, errFile, limits));
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Seed(const fs::path& data) {
  for (auto [k, v] :
       {std::pair{"Coins", "1000"}, {"Mode", "1"}, {"CurrentLevel", "0"}, {"LevelsUnlockedWaypoints", "3"}})
    ASSERT_EQ(RunGame({"prefs", "set", k, v, "--int", "--data-dir", data.string()}, data.parent_path() / "seed.err"),
              0);
}

// The last acknowledged value of each integer key in a trace (a cut-off last line is skipped), and
// how many writes were acknowledged in all.
struct Acks {
  std::map<std::string, long long> last;
  int writes = 0;
};
Acks Acknowledged(const fs::path& trace) {
  Acks out;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) {
    auto j = nlohmann::json::parse(l, nullptr, false);
    if (j.is_discarded() || j.value("type", "") != "pref" || j.value("value_type", "") != "int") continue;
    out.last[j["key"].get<std::string>()] = j["value"].get<long long>();
    ++out.writes;
  }
  return out;
}

// Where the kills landed: by delay, and how many came before the first acknowledged write (those
// test only that an untouched store survives). Reported, never asserted: a slow build or a busy
// machine moves the moments, and the guarantee under test holds at any of them.
struct KillMoment {
  int ms = 0;
  bool race = false;
  int writes = 0;
};
std::string SpreadOf(std::vector<KillMoment> kills) {
  if (kills.empty()) return "no trials";
  std::string out;
  for (bool race : {true, false}) {
    std::vector<int> writes;
    int early = 0, buckets[4] = {};  // 20-199, 200-379, 380-559, 560-700 ms
    for (const KillMoment& k : kills) {
      if (k.race != race) continue;
      writes.push_back(k.writes);
      early += k.writes == 0;
      ++buckets[std::min(3, (k.ms - 20) / 180)];
    }
    if (writes.empty()) continue;
    std::sort(writes.begin(), writes.end());
    out += std::string(race ? "race" : "menus") + ": " + std::to_string(writes.size()) + " kills, by delay " +
           std::to_string(buckets[0]) + "/" + std::to_string(buckets[1]) + "/" + std::to_string(buckets[2]) + "/" +
           std::to_string(buckets[3]) + " (20-199/200-379/380-559/560-700 ms), " + std::to_string(early) +
           " before the first acknowledged write, acknowledged writes min " + std::to_string(writes.front()) +
           " median " + std::to_string(writes[writes.size() / 2]) + " max " + std::to_string(writes.back()) + "\n";
  }
  return out;
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wl_fault_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Prefs::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    if (!shared_.empty()) fs::remove_all(shared_, ec);
  }
  fs::path dir_;
  fs::path shared_;  // a folder every user can enter, when a test needs one
};

// Each trial kills the game at a random moment (a race with coin writes, or the menus with their
// scene loads and copies), then checks that the store opens undamaged, holds at least every
// acknowledged coin, and that the next game starts on the same folder.
TEST_F(FaultTest, KillNineAtRandomMomentsLosesNoAcknowledgedWrite) {
  const int trials = std::getenv("WL_KILL_TRIALS") ? std::atoi(std::getenv("WL_KILL_TRIALS")) : 200;
  const int workers = 4;
  std::atomic<int> next{0}, failures{0}, damaged{0};
  std::vector<std::string> problems(static_cast<size_t>(workers));
  std::vector<std::vector<KillMoment>> moments(static_cast<size_t>(workers));
  auto work = [&](int w) {
    std::string name = "w";
    name += std::to_string(w);  // (not "w" + ...: GCC 12 sees a false overlap there)
    const fs::path d = dir_ / name, data = d / "data";
    fs::create_directories(d);
    Seed(data);
    std::mt19937 rng(1234u + static_cast<unsigned>(w));
    const fs::path script = d / "menus.json";
    std::ofstream(script) << R"({"steps": [{"t": 2.3, "click": "MainMenu.AcceptPolicy"},
      {"after": 0.1, "click": "MainMenu.Play"}, {"after": 0.1, "click": "ModeSelection.SelectMode", "arg": 1},
      {"after": 0.2, "click": "LevelSelection.SelectLevel", "arg": 1},
      {"after": 0.2, "click": "VehicleSelection.Continue"}]})";
    for (int t; (t = next++) < trials;) {
      const bool race = t % 2 == 0;
      const fs::path trace = d / "trace.jsonl";
      std::vector<std::string> args = {"--headless", "--quiet",      "--autopilot", "--data-dir", data.string(),
                                       "--trace",    trace.string(), "--seconds",   "60"};
      if (race)
        args.insert(args.end(), {"--scene", "game"});
      else
        args.insert(args.end(), {"--script", script.string()});
      pid_t pid = Start(args, d / "game.err");
      const int ms = std::uniform_int_distribution<int>(20, 700)(rng);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      ::kill(pid, SIGKILL);
      Wait(pid);
      const Acks acked = Acknowledged(trace);
      moments[static_cast<size_t>(w)].push_back({ms, race, acked.writes});
      // The store as the tool sees it: opened without damage, every acknowledged coin in it.
      const fs::path out = d / "list.txt", err = d / "list.err";
      int code = Wait(Start({"prefs", "list", "--data-dir", data.string()}, err, {}, out));
      const std::string log = ReadAll(err);
      if (code == 0 && (log.find("error") != std::string::npos || log.find("restored") != std::string::npos)) code = 4;
      std::map<std::string, long long> stored;
      std::ifstream list(out);
      for (std::string key, type, value; list >> key >> type >> value;)
        if (type == "int") stored[key] = std::atoll(value.c_str());
      for (auto& [k, v] : acked.last)
        if (code == 0 && (k == "Coins" || k == "GameTime") && stored[k] < v) code = 5;
      if (code != 0) {
        ++failures;
        if (code == 4) ++damaged;
        problems[static_cast<size_t>(w)] += "trial " + std::to_string(t) + " (" + (race ? "race" : "menus") +
                                            "): check exit " + std::to_string(code) + "\n";
      }
    }
  };
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) pool.emplace_back(work, w);
  for (auto& th : pool) th.join();
  std::string all;
  for (auto& p : problems) all += p;
  std::vector<KillMoment> kills;
  for (auto& m : moments) kills.insert(kills.end(), m.begin(), m.end());
  const std::string spread = SpreadOf(kills);
  std::printf("kill moments of %d trials:\n%s", trials, spread.c_str());
  RecordProperty("kill_moments", spread);
  EXPECT_EQ(failures.load(), 0) << trials << " trials, " << damaged.load() << " damaged\n" << all << spread;
}

// True when nobody can run path (through every folder above it): checked in a child that drops
// privileges, exactly as the game would be started.
bool NobodyCanRun(const fs::path& path) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
    ::_exit(::access(path.c_str(), R_OK | X_OK) == 0 ? 0 : 1);
  }
  return Wait(pid) == 0;
}

// A full disk (a file-size limit) and a read-only folder during a race: the race goes on to its
// end, each failed write is logged, and the store stays sound with what it held.
TEST_F(FaultTest, AFullDiskOrAReadOnlyFolderDuringARaceEndsNormally) {
  // As root the read-only folder is made by running as nobody, who may be unable to reach the
  // build, the clone or a private TMPDIR (a clone under /root): that run uses copies of the game
  // and its assets in a folder of its own under /tmp, which every user can enter.
  const bool root = ::geteuid() == 0;
  fs::path base = dir_;
  Limits nobody;
  std::vector<std::string> assets;
  if (root) {
    std::string pattern = "/tmp/wl_fault_nobody_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    base = pattern;
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    shared_ = base;
    nobody = Limits{.dropToNobody = true, .executable = base / "wakeline"};
    fs::copy_file(WL_WAKELINE, nobody.executable);
    fs::copy(WL_SOURCE_DIR "/assets", base / "assets", fs::copy_options::recursive);
    assets = {"--assets", (base / "assets").string()};
    if (!NobodyCanRun(nobody.executable))
      GTEST_SKIP() << "nobody (uid " << kNobody << ") cannot read " << nobody.executable
                   << ", so the read-only folder cannot be made by dropping privileges here";
  }
  const fs::path data = base / "data";
  Seed(data);
  std::vector<std::string> race = {"--headless", "--autopilot", "--scene",   "game",
                                   "--data-dir", data.string(), "--seconds", "20"};
  // Full disk: the journal may grow a few pages, then every write fails.
  const fs::path err = dir_ / "full.err";
  int code = RunGame(race, err, Limits{.fileSize = 24 * 1024});
  EXPECT_EQ(code, 0) << "128 + 25 is SIGXFSZ\n" << ReadAll(err).substr(0, 2000);
  EXPECT_NE(ReadAll(err).find("could not save"), std::string::npos) << ReadAll(err).substr(0, 2000);

  // A read-only folder: the saved values are read, every write logs its failure.
  fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  for (auto& e : fs::directory_iterator(data))
    fs::permissions(e.path(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  if (!root) fs::permissions(data, fs::perms::owner_write, fs::perm_options::remove);
  const fs::path roErr = base / "ro.err";
  race.insert(race.end(), assets.begin(), assets.end());
  code = RunGame(race, roErr, nobody);
  if (!root) fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
  if (code == 100) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(code, 0) << ReadAll(roErr).substr(0, 2000);
  EXPECT_NE(ReadAll(roErr).find("progress changes will last for this session only"), std::string::npos)
      << ReadAll(roErr).substr(0, 2000);

  std::string error;
  ASSERT_TRUE(Prefs::Open(data.string(), error)) << error;
  EXPECT_GE(Prefs::GetInt("Coins"), 1000);
  Prefs::Close();
}

TEST_F(FaultTest, TwoGamesOnOneFolderWithTheLockFileRemoved) {
  const fs::path data = dir_ / "data", trace = dir_ / "a.jsonl";
  Seed(data);
  pid_t a = Start({"--headless", "--autopilot", "--scene", "game", "--data-dir", data.string(), "--trace",
                   trace.string(), "--seconds", "100000"},
                  dir_ / "a.err");
  // Wait until the first game holds the folder (its scene is up).
  for (int i = 0; i < 500 && ReadAll(trace).find("\"scene\"") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  fs::remove(data / Prefs::kLockName);
  const fs::path err = dir_ / "b.err";
  const int code = RunGame({"--headless", "--scene", "game", "--data-dir", data.string(), "--seconds", "5"}, err);
  ::kill(a, SIGKILL);
  Wait(a);
  EXPECT_EQ(code, 2);
  EXPECT_NE(ReadAll(err).find("another copy of the game is already running"), std::string::npos) << ReadAll(err);
}

// A scene that cannot be loaded during the run (a damaged home scene behind the splash screen)
// ends a headless run with exit code 2 and its one-line error, instead of waiting forever.
TEST_F(FaultTest, ADamagedSceneLoadedDuringTheRunEndsItWithItsError) {
  const fs::path assets = dir_ / "assets";
  fs::copy(WL_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  std::ofstream(assets / "scenes/home.json", std::ios::trunc) << R"({"objects": [{"name": "Canvas", )";
  const fs::path err = dir_ / "run.err", trace = dir_ / "trace.jsonl";
  const int code = RunGame({"--headless", "--quiet", "--assets", assets.string(), "--data-dir",
                            (dir_ / "data").string(), "--trace", trace.string(), "--seconds", "30"},
                           err);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(ReadAll(err),
            "wakeline: a scene could not be loaded: scenes/home.json: not valid JSON at line 1, column 33: syntax "
            "error while parsing object key - unexpected end of input; expected string literal\n");
  EXPECT_NE(ReadAll(trace).find(R"("type":"error","text":"a scene could not be loaded: scenes/home.json)"),
            std::string::npos);
}

}  // namespace
}  // namespace wl::test
