// Batches: several writes reach the file in one commit, acknowledged only after it, in order; a
// batch that cannot commit leaves none of its changes in the file and retries them later.
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "platform/prefs/PrefsFixture.h"

namespace wl::test {
namespace {

// Whether a separate connection sees the key in the file.
bool InFile(const fs::path& db, const std::string& key) {
  sqlite3* h = nullptr;
  bool found = false;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT 1 FROM prefs WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_STATIC);
      found = sqlite3_step(q) == SQLITE_ROW;
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(h);
  return found;
}

TEST_F(PrefsTest, ABatchCommitsItsWritesTogetherAndAcknowledgesThemAfterwardsInOrder) {
  OpenOrFail(dir_);
  std::vector<std::string> acks;
  EngineEvents::Get().prefWritten.push_back([&](const std::string& k, const char*, const std::string& v) {
    EXPECT_TRUE(InFile(file(), k)) << k << " acknowledged before it reached the file";
    acks.push_back(k + "=" + v);
  });
  {
    Prefs::Batch batch;
    Prefs::SetInt("LevelsUnlockedWaypoints", 4);
    {
      Prefs::Batch inner;  // a nested batch folds into the outer one
      Prefs::SetString("BestRun", "abc");
    }
    Prefs::SetInt("Achievement4Available", 1);
    Prefs::SetInt("LevelsUnlockedWaypoints", 5);
    // Reads see the changes at once; the file and the listeners only after the commit, each write
    // acknowledged with the value it wrote.
    EXPECT_EQ(Prefs::GetInt("LevelsUnlockedWaypoints"), 5);
    EXPECT_EQ(Prefs::GetString("BestRun"), "abc");
    EXPECT_FALSE(InFile(file(), "BestRun"));
    EXPECT_FALSE(InFile(file(), "LevelsUnlockedWaypoints"));
    EXPECT_TRUE(acks.empty());
  }
  EXPECT_EQ(acks, (std::vector<std::string>{"LevelsUnlockedWaypoints=4", "BestRun=\"abc\"", "Achievement4Available=1",
                                            "LevelsUnlockedWaypoints=5"}));
  Prefs::SetInt("Coins", 7);  // writes after the batch commit on their own again
  EXPECT_EQ(acks.back(), "Coins=7");
  Prefs::Close();
  OpenOrFail(dir_);
  EXPECT_EQ(Prefs::GetInt("LevelsUnlockedWaypoints"), 5);
  EXPECT_EQ(Prefs::GetString("BestRun"), "abc");
  EXPECT_EQ(Prefs::GetInt("Achievement4Available"), 1);
}

TEST_F(PrefsTest, ABatchInTheMemoryStoreAcknowledgesAtItsEnd) {
  Prefs::OpenInMemory();
  int acks = 0;
  EngineEvents::Get().prefWritten.push_back([&](const std::string&, const char*, const std::string&) { ++acks; });
  {
    Prefs::Batch batch;
    Prefs::SetInt("A", 1);
    Prefs::SetInt("B", 2);
    EXPECT_EQ(acks, 0);
  }
  EXPECT_EQ(acks, 2);
}

TEST_F(PrefsTest, ABatchThatCannotCommitLeavesNoneOfItsChangesInTheFileAndRetriesThem) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 5);
  Prefs::Close();
  const std::string big(200000, 'z');
  int code = InChild([&] {
    int failed = 0;
    auto need = [&](bool ok, int bit) {
      if (!ok) failed |= 1 << bit;
    };
    std::string error;
    need(Prefs::Open(dir_.string(), error), 0);
    // The file-size limit stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    int acks = 0;
    EngineEvents::Get().prefWritten.push_back([&](const std::string&, const char*, const std::string&) { ++acks; });
    {
      Prefs::Batch batch;
      Prefs::SetInt("Coins", 6);
      Prefs::SetString("Big", big);
    }
    need(acks == 0, 1);
    need(!InFile(file(), "Big"), 2);
    need(Prefs::GetInt("Coins") == 6 && Prefs::GetString("Big") == big, 3);
    need(Prefs::unsavedChanges() == 2, 4);
    int batchLines = 0;
    for (auto& l : logs) batchLines += l.find("change(s) made together") != std::string::npos;
    need(batchLines == 1, 5);
    // The file still holds the value from before the batch, not half of the batch.
    sqlite3* h = nullptr;
    sqlite3_open_v2(file().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(h, "SELECT value FROM prefs WHERE key = 'Coins'", -1, &q, nullptr);
    need(sqlite3_step(q) == SQLITE_ROW && sqlite3_column_int(q, 0) == 5, 6);
    sqlite3_finalize(q);
    sqlite3_close(h);
    ::setrlimit(RLIMIT_FSIZE, &old);
    Prefs::Backup();
    need(Prefs::unsavedChanges() == 0 && acks == 2, 7);
    Prefs::Close();
    return failed;
  });
  EXPECT_EQ(code, 0) << "bits of the failed checks";
  OpenOrFail(dir_);
  EXPECT_EQ(Prefs::GetInt("Coins"), 6);
  EXPECT_EQ(Prefs::GetString("Big"), big);
}

// The finish batch on a disk that fills up: when its changes are retried while the disk is still
// too full for part of them, they reach the file whole or not at all, never key by key.
TEST_F(PrefsTest, AFailedBatchIsRetriedWholeOrNotAtAll) {
  // The batch also raises LevelsUnlocked from 3 to 4; its other keys are new.
  const char* newKeys[] = {"Achievement4Levels", "BestRun", "BestTime"};
  struct Case {
    const char* retry;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a later write", [] { Prefs::SetInt("Coins", 1); }},
      {"a good copy", [] { Prefs::Backup(); }},
      {"closing", [] { Prefs::Close(); }},
  };
  const std::string big(200000, 'r');
  for (const Case& c : cases) {
    Prefs::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_);
    OpenOrFail(dir_);
    Prefs::SetInt("LevelsUnlocked", 3);
    Prefs::Close();
    const int code = InChild([&] {
      std::string error;
      if (!Prefs::Open(dir_.string(), error)) return 1;
      // The file-size limit stands in for a disk with room for small changes only.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit tight{};
      ::getrlimit(RLIMIT_FSIZE, &tight);
      tight.rlim_cur = 64 * 1024;
      ::setrlimit(RLIMIT_FSIZE, &tight);
      {
        Prefs::Batch finish;
        Prefs::SetInt("LevelsUnlocked", 4);
        Prefs::SetInt("Achievement4Levels", 1);
        Prefs::SetString("BestRun", big);
        Prefs::SetFloat("BestTime", 42.5f);
      }
      c.run();
      Prefs::Close();
      return 0;
    });
    ASSERT_EQ(code, 0) << c.retry;
    int inFile = 0;
    for (const char* k : newKeys) inFile += InFile(file(), k);
    EXPECT_EQ(inFile, 0) << "retried at " << c.retry << ": " << inFile << " of the batch's new keys reached the file";
    OpenOrFail(dir_);
    EXPECT_EQ(Prefs::GetInt("LevelsUnlocked"), 3) << c.retry;
    Prefs::Close();
  }
}

}  // namespace
}  // namespace wl::test
