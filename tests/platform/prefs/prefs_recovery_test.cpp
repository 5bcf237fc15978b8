// Damaged files, a read-only folder and a full disk: the store never resets silently, keeps every
// damaged file, falls back on the last good copy, and keeps the session going from memory.
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "platform/prefs/PrefsFixture.h"

namespace wl::test {
namespace {

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// A store with enough keys to span many pages, a last good copy holding Coins 500, and a later
// change (Coins 777) that only the live file has, as a session that never closed leaves them.
void MakeStoreWithBackup(PrefsTest& t, const fs::path& dir) {
  t.OpenOrFail(dir);
  for (int i = 0; i < 300; ++i) Prefs::SetString("Key" + std::to_string(i), std::string(40, 'a' + i % 26));
  Prefs::SetInt("Coins", 500);
  Prefs::Backup();
  const std::string copy = ReadBytes(dir / Prefs::kBackupName);
  Prefs::SetInt("Coins", 777);
  Prefs::Close();
  WriteBytes(dir / Prefs::kBackupName, copy);  // a clean close would have refreshed it
}

enum class Copy { Good, Damaged, Missing };

struct DamageCase {
  const char* what;
  std::function<std::string(const std::string& good)> damage;  // the live file's new bytes
  Copy copy;
};

TEST_F(PrefsTest, ADamagedFileIsMovedAsideAndTheLastGoodCopyRestored) {
  const auto random = [](const std::string& g) { return RandomBytes(g.size(), 1); };
  const std::vector<DamageCase> cases = {
      {"random bytes", random, Copy::Good},
      {"zero-filled", [](const std::string& g) { return std::string(g.size(), '\0'); }, Copy::Good},
      {"truncated to half", [](const std::string& g) { return g.substr(0, g.size() / 2); }, Copy::Good},
      {"truncated to nothing", [](const std::string&) { return std::string(); }, Copy::Good},
      {"garbage after the header page",
       [](const std::string& g) { return g.substr(0, 4096) + RandomBytes(g.size() - 4096, 2); }, Copy::Good},
      {"one page in the middle overwritten",
       [](const std::string& g) {
         std::string b = g;
         b.replace(b.size() / 2 / 4096 * 4096, 4096, RandomBytes(4096, 3));
         return b;
       },
       Copy::Good},
      {"a database that is not a saved-progress store",
       [](const std::string&) {
         fs::path other = fs::temp_directory_path() / ("wl_other_" + std::to_string(::getpid()) + ".db");
         fs::remove(other);
         sqlite3* h = nullptr;
         sqlite3_open(other.c_str(), &h);
         sqlite3_exec(h, "CREATE TABLE scores (name TEXT, points INTEGER)", nullptr, nullptr, nullptr);
         sqlite3_close(h);
         std::string bytes = ReadBytes(other);
         fs::remove(other);
         return bytes;
       },
       Copy::Good},
      {"damaged, and the copy is damaged too", random, Copy::Damaged},
      {"damaged, and there is no copy", random, Copy::Missing},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    logs.clear();
    const fs::path d = dir_ / "case";
    fs::remove_all(d);
    MakeStoreWithBackup(*this, d);
    const fs::path live = d / Prefs::kFileName, copy = d / Prefs::kBackupName;
    ASSERT_FALSE(fs::exists(live.string() + "-wal")) << "closing folds the journal into the file";
    const std::string damaged = c.damage(ReadBytes(live));
    WriteBytes(live, damaged);
    std::string damagedCopy;
    if (c.copy == Copy::Damaged) WriteBytes(copy, damagedCopy = std::string(ReadBytes(copy).size(), '\0'));
    if (c.copy == Copy::Missing) fs::remove(copy);

    OpenOrFail(d);
    EXPECT_TRUE(LogContains("error: prefs: " + live.string() + " is damaged")) << AllLogs();
    // The damaged file is kept byte for byte under a name with the time in it.
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(d))
      if (e.path().filename().string().rfind(Prefs::kDamagedPrefix, 0) == 0 && e.path().extension() != ".db-wal")
        aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), damaged);
    EXPECT_TRUE(LogContains("moved it aside to " + aside[0].string())) << AllLogs();

    if (c.copy == Copy::Good) {
      EXPECT_TRUE(LogContains("restored the saved progress from the last good copy")) << AllLogs();
      EXPECT_EQ(Prefs::GetInt("Coins"), 500);
      EXPECT_EQ(Prefs::GetString("Key299"), std::string(40, 'a' + 299 % 26));
    } else {
      EXPECT_TRUE(LogContains("no good copy to restore; starting a new saved-progress store")) << AllLogs();
      EXPECT_FALSE(Prefs::HasKey("Coins"));
    }
    if (c.copy == Copy::Damaged) {
      EXPECT_TRUE(LogContains("is damaged too")) << AllLogs();
      bool keptCopy = false;
      for (auto& e : fs::directory_iterator(d))
        if (e.path().filename().string().rfind(std::string(Prefs::kBackupName) + ".damaged-", 0) == 0)
          keptCopy = keptCopy || ReadBytes(e.path()) == damagedCopy;
      EXPECT_TRUE(keptCopy) << "the damaged copy is kept too";
    }
    // The game goes on with a working store.
    EXPECT_TRUE(Prefs::durable());
    Prefs::SetInt("Coins", 42);
    Prefs::Close();
    logs.clear();
    OpenOrFail(d);
    EXPECT_EQ(Prefs::GetInt("Coins"), 42);
    EXPECT_FALSE(LogContains("error:")) << AllLogs();
    Prefs::Close();
  }
}

TEST_F(PrefsTest, RepeatedDamageKeepsEveryDamagedFile) {
  MakeStoreWithBackup(*this, dir_);
  for (unsigned round = 0; round < 3; ++round) {
    Prefs::Close();
    WriteBytes(file(), RandomBytes(8192, round));
    OpenOrFail(dir_);
    EXPECT_EQ(Prefs::GetInt("Coins"), 500);
  }
  Prefs::Close();
  std::set<std::string> contents;
  for (auto& p : FilesStartingWith(Prefs::kDamagedPrefix)) contents.insert(ReadBytes(p));
  EXPECT_EQ(contents.size(), 3u);
}

// Runs checks in a child process: each failed check sets its bit in the exit code.
struct ChildChecks {
  int failed = 0;
  void Need(bool ok, int bit) {
    if (!ok) failed |= 1 << bit;
  }
};

TEST_F(PrefsTest, AReadOnlyFolderServesTheSavedValuesAndLogsEachFailedWrite) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 5);
  Prefs::Close();
  const std::string before = ReadBytes(file());
  const bool root = ::geteuid() == 0;
  // Root writes anywhere, so the child gives up its rights instead; others lose the write bits.
  if (!root)
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  int code = InChild([&] {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 100;
    ChildChecks c;
    std::string error;
    c.Need(Prefs::Open(dir_.string(), error), 0);
    c.Need(Prefs::GetInt("Coins") == 5, 1);
    c.Need(!Prefs::durable(), 2);
    Prefs::SetInt("Coins", 6);
    c.Need(Prefs::GetInt("Coins") == 6, 3);  // the session still sees its own change
    c.Need(Prefs::unsavedChanges() == 1, 4);
    c.Need(LogContains("could not save \"Coins\""), 5);
    c.Need(LogContains("cannot be written"), 6);
    Prefs::Close();
    return c.failed;
  });
  if (!root) fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  if (code == 100) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(code, 0) << "bits of the failed checks";
  EXPECT_EQ(ReadBytes(file()), before);
  EXPECT_TRUE(FilesStartingWith(Prefs::kDamagedPrefix).empty());
}

TEST_F(PrefsTest, AFullDiskFailsWritesWithALogLineAndRetriesThemLater) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 5);
  Prefs::Close();
  const std::string big(200000, 'z');
  int code = InChild([&] {
    ChildChecks c;
    std::string error;
    c.Need(Prefs::Open(dir_.string(), error), 0);
    // The file-size limit stands in for a full disk: writes that grow a file fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    int acks = 0;
    EngineEvents::Get().prefWritten.push_back([&](const std::string&, const char*, const std::string&) { ++acks; });
    Prefs::SetString("Big", big);
    c.Need(acks == 0, 1);  // no acknowledgement for a write that did not commit
    c.Need(LogContains("error: prefs: could not save \"Big\""), 2);
    c.Need(Prefs::GetString("Big") == big, 3);
    c.Need(Prefs::unsavedChanges() == 1, 4);
    ::setrlimit(RLIMIT_FSIZE, &old);  // space again
    Prefs::Backup();
    c.Need(Prefs::unsavedChanges() == 0, 5);
    c.Need(acks == 1, 6);
    c.Need(LogContains("saved 1 earlier change(s) that had failed"), 7);
    Prefs::Close();
    return c.failed;
  });
  EXPECT_EQ(code, 0) << "bits of the failed checks";
  OpenOrFail(dir_);
  EXPECT_EQ(Prefs::GetString("Big"), big);
  EXPECT_EQ(Prefs::GetInt("Coins"), 5);
  EXPECT_TRUE(FilesStartingWith(Prefs::kDamagedPrefix).empty());
}

}  // namespace
}  // namespace wl::test
