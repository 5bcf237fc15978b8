// The durability promise: a writer killed with SIGKILL at any moment leaves the store holding
// its last acknowledged value or the one after, in a file that passes SQLite's integrity check;
// and a batch killed anywhere inside its commit leaves all of its changes or none.
#include <sqlite3.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <vector>

#include "platform/prefs/PrefsFixture.h"

namespace wl::test {
namespace {

// A value big enough to spill over several pages, so commits span pages and the journal fills
// up to automatic checkpoints within a trial.
std::string TextFor(int n) { return std::to_string(n) + ":" + std::string(static_cast<size_t>(n) * 7919 % 12000, 'x'); }

bool IntegrityOk(const std::string& uri) {
  sqlite3* h = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(uri.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      ok = std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) == "ok";
    sqlite3_finalize(q);
  }
  sqlite3_close(h);
  return ok;
}

TEST_F(PrefsTest, AKilledWriterLeavesTheLastAcknowledgedValueOrTheNext) {
  constexpr int kTrials = 300;
  std::mt19937 rng(20261223);
  // One kill in four lands while the child is still opening (checking, recovering, copying) the
  // store; the others somewhere among its writes.
  std::uniform_int_distribution<int> quarter(0, 3), openingUs(0, 1500), writingUs(0, 10000);
  int last = -1, lastText = -1;  // what the file held after the previous trial
  int trialsWithAcks = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int start = last + 1;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      std::string error;
      if (!Prefs::Open(dir_.string(), error)) ::_exit(3);
      for (int n = start;; ++n) {
        Prefs::SetInt("Counter", n);
        Prefs::SetString("CounterText", TextFor(n));
        if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(4);  // acknowledge n
      }
    }
    ::close(fds[1]);
    int n = 0, acked = start - 1;
    if (quarter(rng) == 0) {
      ::usleep(static_cast<useconds_t>(openingUs(rng)));
    } else {
      if (::read(fds[0], &n, sizeof n) == sizeof n) acked = n;
      ::usleep(static_cast<useconds_t>(writingUs(rng)));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
    while (::read(fds[0], &n, sizeof n) == sizeof n) acked = n;
    ::close(fds[0]);
    if (acked >= start) ++trialsWithAcks;

    logs.clear();
    OpenOrFail(dir_);  // opening runs the integrity check; damage would show in the log
    ASSERT_FALSE(LogContains("damaged")) << AllLogs();
    const int counter = Prefs::HasKey("Counter") ? Prefs::GetInt("Counter") : -1;
    ASSERT_TRUE(counter == acked || counter == acked + 1) << "acknowledged " << acked << ", found " << counter;
    // The text is written after the counter: it is whole, and trails the counter by at most one
    // write, or is still the previous trial's if this trial committed no text.
    const std::string text = Prefs::GetString("CounterText");
    const int textN = text.empty() ? -1 : std::stoi(text);
    ASSERT_TRUE(textN == counter || textN == counter - 1 || (textN == lastText && counter <= start))
        << "counter " << counter << ", text " << textN << ", start " << start << ", previous text " << lastText
        << ", acknowledged " << acked;
    ASSERT_EQ(text, textN < 0 ? "" : TextFor(textN));
    lastText = textN;
    Prefs::Close();
    ASSERT_TRUE(IntegrityOk("file:" + file().string()));
    if (fs::exists(backup())) {
      ASSERT_TRUE(IntegrityOk("file:" + backup().string() + "?immutable=1"));
    }
    last = counter;
  }
  EXPECT_GT(trialsWithAcks, kTrials / 2) << "most kills must land among acknowledged writes";
  EXPECT_LT(trialsWithAcks, kTrials) << "some kills must land while the store opens";
  EXPECT_TRUE(FilesStartingWith(Prefs::kDamagedPrefix).empty());
}

// The race's finish batch (unlock, achievement, best run, best time) at round `n`; the best run
// varies in length so its commit spans a different number of journal frames each round.
void FinishBatch(int n) {
  Prefs::Batch finish;
  Prefs::SetInt("LevelsUnlocked", n);
  Prefs::SetInt("Achievement", n);
  Prefs::SetString("BestRun", TextFor(n * 37 + 4000));
  Prefs::SetFloat("BestTime", static_cast<float>(n));
}

// How a traced finish batch ended: the journal writes it made before it ended or was killed.
struct TracedBatch {
  int writes = 0;
  bool killedInside = false;
  bool traced = false;
};

// Runs FinishBatch(n) in a child under ptrace and kills it at the entry of its killAt-th write
// or sync inside the batch (so the writes before it happened, that one and the rest did not).
// getppid, which the store never calls, marks the batch's start and end.
TracedBatch TraceFinishBatch(const fs::path& dir, int n, int killAt) {
  TracedBatch out;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    std::string error;
    if (!Prefs::Open(dir.string(), error)) ::_exit(3);
    ::getppid();
    FinishBatch(n);
    ::getppid();
    ::_exit(0);  // no clean close: the kill test is about the commit alone
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFSTOPPED(status) || ::ptrace(PTRACE_SETOPTIONS, pid, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return out;
  }
  out.traced = true;
  int marks = 0, signal = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, 0, signal) != 0) break;
    signal = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // a signal for the child: deliver it
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0 || info.op != PTRACE_SYSCALL_INFO_ENTRY)
      continue;
    const auto nr = static_cast<long>(info.entry.nr);
    if (nr == SYS_getppid) {
      ++marks;
    } else if (marks == 1 && (nr == SYS_pwrite64 || nr == SYS_write || nr == SYS_fsync || nr == SYS_fdatasync)) {
      if (++out.writes == killAt) {
        ::kill(pid, SIGKILL);
        out.killedInside = true;
        break;
      }
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return out;
}

struct FinishRow {
  int unlocked = -1, achievement = -1;
  std::string bestRun;
  double bestTime = -1;
};

FinishRow ReadFinish(const fs::path& db) {
  FinishRow r;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT key, value FROM prefs", -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        if (key == "LevelsUnlocked") r.unlocked = sqlite3_column_int(q, 1);
        if (key == "Achievement") r.achievement = sqlite3_column_int(q, 1);
        if (key == "BestTime") r.bestTime = sqlite3_column_double(q, 1);
        if (key == "BestRun") r.bestRun = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      }
    sqlite3_finalize(q);
  }
  sqlite3_close(h);
  return r;
}

TEST_F(PrefsTest, AFinishBatchKilledInsideItsCommitLeavesAllOfItOrNone) {
  constexpr int kKills = 300;
  // In memory where there is a tmpfs: every round opens the store, whose good copy is synced to
  // disk, and the kills are about the order of the journal's writes, not the disk's speed.
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const fs::path dir = fs::is_directory(shm, ec) ? shm / dir_.filename() : dir_;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path db = dir / Prefs::kFileName;
  OpenOrFail(dir);
  FinishBatch(0);
  Prefs::Close();
  // A first round unkilled gives the number of writes a commit makes.
  const TracedBatch whole = TraceFinishBatch(dir, 1, -1);
  if (!whole.traced) GTEST_SKIP() << "this system does not let a test trace its child (ptrace)";
  ASSERT_GT(whole.writes, 1);
  std::mt19937 rng(20270103);
  int held = 1, kills = 0, committed = 0, rounds = 0;
  std::vector<int> killedAt;
  const auto began = std::chrono::steady_clock::now();
  for (int n = 2; kills < kKills && n < 3 * kKills; ++n) {
    SCOPED_TRACE("round " + std::to_string(n));
    ++rounds;
    // Any write of the commit, the first to one past the last seen (the rounds differ in size).
    const int killAt = std::uniform_int_distribution<int>(1, whole.writes + 2)(rng);
    const TracedBatch t = TraceFinishBatch(dir, n, killAt);
    ASSERT_TRUE(t.traced);
    if (t.killedInside) ++kills, killedAt.push_back(killAt);
    // Read straight from the file (the store's own open would copy it at every round).
    ASSERT_TRUE(IntegrityOk("file:" + db.string()));
    const FinishRow row = ReadFinish(db);
    const int unlocked = row.unlocked;
    ASSERT_TRUE(unlocked == n || unlocked == held) << "found " << unlocked << ", held " << held;
    EXPECT_EQ(row.achievement, unlocked);
    EXPECT_EQ(row.bestRun, TextFor(unlocked * 37 + 4000));
    EXPECT_EQ(row.bestTime, static_cast<double>(unlocked));
    committed += unlocked == n;
    ASSERT_TRUE(t.killedInside || unlocked == n) << "a batch that was not killed must have committed";
    held = unlocked;
  }
  fs::remove_all(dir, ec);
  EXPECT_GE(kills, kKills);
  std::sort(killedAt.begin(), killedAt.end());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << "finish batch: " << kills << " kills inside the commit (at write 1.." << killedAt.back() << " of "
            << whole.writes << ", median " << killedAt[killedAt.size() / 2] << ") in " << rounds << " rounds, "
            << committed << " rounds committed whole, the rest left none, " << seconds << " s\n";
}

}  // namespace
}  // namespace wl::test
