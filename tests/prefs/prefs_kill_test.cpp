// The durability promise: a writer killed with SIGKILL at any moment leaves the store holding
// its last acknowledged value or the one after, in a file that passes SQLite's integrity check.
#include <sqlite3.h>

#include <csignal>
#include <random>

#include "prefs/PrefsFixture.h"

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

}  // namespace
}  // namespace wl::test
