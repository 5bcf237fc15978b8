// Hostile store files and a hostile folder: schema objects a file must not carry, generations of
// good copies, the folder lock when its file is removed, a file-size limit, and the tool's errors.
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/prefs/PrefsFixture.h"

namespace wl::test {
namespace {

void Exec(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

// A folder whose store holds Coins 500 in the live file and in its last good copy.
void MakeStore(PrefsTest& t, const fs::path& dir, int coins = 500) {
  t.OpenOrFail(dir);
  Prefs::SetInt("Coins", coins);
  Prefs::SetString("Name", "rider");
  Prefs::Backup();
  Prefs::Close();
}

// The last session's progress (Coins 600) is only in the live file, which then gains a schema
// object: the store counts as damaged, and when its own table reads cleanly its rows are moved
// into a fresh store (the good copy, older, is only the fallback).
TEST_F(PrefsTest, AStoreCarryingOtherSchemaObjectsIsDamagedAndItsRowsSalvaged) {
  struct Case {
    const char* what;
    const char* sql;
    int coins;  // 600: salvaged from the file; 500: restored from the good copy
    const char* log;
  };
  const char* salvaged = "its prefs table reads cleanly; moved its 2 saved value(s) into a fresh store";
  const char* restored = "restored the saved progress from the last good copy";
  const Case cases[] = {
      {"a trigger that wipes the store at the next write",
       "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END", 600, salvaged},
      {"a trigger on update", "CREATE TRIGGER w2 AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END", 600, salvaged},
      {"a trigger on select through a view",
       "CREATE VIEW v AS SELECT * FROM prefs; CREATE TRIGGER w3 INSTEAD OF DELETE ON v BEGIN DELETE FROM prefs; END",
       600, salvaged},
      {"a view", "CREATE VIEW v AS SELECT * FROM prefs", 600, salvaged},
      {"an index", "CREATE INDEX i ON prefs(type)", 600, salvaged},
      {"another table", "CREATE TABLE more (a)", 600, salvaged},
      {"a prefs table of another shape",
       "DROP TABLE prefs; CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, value DEFAULT (random()));"
       " INSERT INTO prefs (key, type, value) VALUES ('Coins', 0, 600)",
       500, restored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logs.clear();
    const fs::path d = dir_ / "case";
    fs::remove_all(d);
    MakeStore(*this, d);
    Exec(d / Prefs::kFileName, std::string("UPDATE prefs SET value = 600 WHERE key = 'Coins'; ") + c.sql);
    OpenOrFail(d);
    EXPECT_TRUE(LogContains("error: prefs: " + (d / Prefs::kFileName).string() + " is damaged")) << AllLogs();
    EXPECT_TRUE(LogContains(c.log)) << AllLogs();
    int aside = 0;
    for (auto& e : fs::directory_iterator(d))
      aside += e.path().filename().string().rfind(Prefs::kDamagedPrefix, 0) == 0;
    EXPECT_GT(aside, 0) << "the damaged file is kept";
    EXPECT_EQ(Prefs::GetInt("Coins"), c.coins);
    // A write, which the trigger would have turned into a wipe, keeps everything.
    Prefs::SetInt("Coins", c.coins + 1);
    EXPECT_EQ(Prefs::GetString("Name"), "rider");
    Prefs::Close();
    logs.clear();
    OpenOrFail(d);
    EXPECT_FALSE(LogContains("is damaged")) << "the fresh store carries none of it: " << AllLogs();
    EXPECT_EQ(Prefs::GetInt("Coins"), c.coins + 1);
    EXPECT_EQ(Prefs::GetString("Name"), "rider");
    Prefs::Close();
  }
}

// A session's writes are in the newest good copy once it closed cleanly, so an open that loses
// the file (a foreign journal replayed into it, damage) does not lose that session.
TEST_F(PrefsTest, ACleanCloseRefreshesTheNewestGoodCopy) {
  MakeStore(*this, dir_);
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 777);
  Prefs::Close();
  const fs::path probe = dir_ / "probe";
  fs::create_directories(probe);
  fs::copy_file(backup(), probe / Prefs::kFileName);
  OpenOrFail(probe);
  EXPECT_EQ(Prefs::GetInt("Coins"), 777);
}

TEST_F(PrefsTest, OlderGenerationsOfTheGoodCopyAreRestoredWhenNewerOnesAreDamaged) {
  // Three sessions with 100, 200, 300 coins: the copies move up once a session.
  for (int coins : {100, 200, 300}) MakeStore(*this, dir_, coins);
  ASSERT_TRUE(fs::exists(dir_ / Prefs::BackupName(1)));
  ASSERT_TRUE(fs::exists(dir_ / Prefs::BackupName(2)));
  struct Case {
    const char* what;
    int damagedCopies;  // the newest n copies are damaged too
    int coins;          // what the store holds afterwards (0: a new store)
    const char* log;
  };
  const Case cases[] = {
      {"the file damaged", 0, 300, "restored the saved progress from the last good copy"},
      {"the file and the newest copy damaged", 1, 200, "restored the saved progress from the older good copy"},
      {"the file and two copies damaged", 2, 100, "restored the saved progress from the older good copy"},
      {"every copy damaged", 3, 0, "no good copy to restore; starting a new saved-progress store"},
  };
  const fs::path saved = dir_.parent_path() / (dir_.filename().string() + "-saved");
  fs::remove_all(saved);
  fs::copy(dir_, saved);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logs.clear();
    fs::remove_all(dir_);
    fs::copy(saved, dir_);
    WriteBytes(file(), std::string(8192, '\0'));
    for (int g = 0; g < c.damagedCopies; ++g) WriteBytes(dir_ / Prefs::BackupName(g), "not a store at all");
    OpenOrFail(dir_);
    EXPECT_EQ(Prefs::GetInt("Coins"), c.coins);
    EXPECT_TRUE(LogContains(c.log)) << AllLogs();
    // Every damaged copy is kept, moved aside.
    size_t aside = 0;
    for (int g = 0; g < Prefs::kBackupGenerations; ++g)
      aside += FilesStartingWith(Prefs::BackupName(g) + ".damaged-").size();
    EXPECT_EQ(aside, static_cast<size_t>(c.damagedCopies));
    Prefs::Close();
  }
  fs::remove_all(saved);
}

// A journal that is not the store's own replays into it (SQLite cannot tell); what must hold is
// that the copies of earlier sessions survive such an open.
TEST_F(PrefsTest, ASingleBadOpenCannotReplaceEveryGoodCopy) {
  const fs::path other = dir_ / "other";
  for (int coins : {100, 200}) MakeStore(*this, dir_, coins);
  // Another store's journal, left by a killed game.
  OpenOrFail(other);
  Prefs::SetInt("Coins", 0);
  Prefs::SetString("Name", "stranger");
  // Read while that store is open, as a killed game would leave it.
  const std::string wal = ReadBytes(other / (std::string(Prefs::kFileName) + "-wal"));
  ASSERT_FALSE(wal.empty());
  Prefs::Close();
  WriteBytes(dir_ / (std::string(Prefs::kFileName) + "-wal"), wal);
  OpenOrFail(dir_);
  Prefs::Backup();
  Prefs::Close();
  // Whatever the live file and its newest copy now hold, an older copy holds 200 coins.
  bool found = false;
  for (int g = 0; g < Prefs::kBackupGenerations; ++g) {
    const fs::path copy = dir_ / Prefs::BackupName(g);
    if (!fs::exists(copy)) continue;
    const fs::path probe = dir_ / "probe";
    fs::remove_all(probe);
    fs::create_directories(probe);
    fs::copy_file(copy, probe / Prefs::kFileName);
    OpenOrFail(probe);
    found = found || (Prefs::GetInt("Coins") == 200 && Prefs::GetString("Name") == "rider");
    Prefs::Close();
  }
  EXPECT_TRUE(found);
}

TEST_F(PrefsTest, TheFolderStaysLockedWhenItsLockFileIsRemovedOrReplaced) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 5);
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "removed");
    fs::remove(dir_ / Prefs::kLockName);
    if (replace) WriteBytes(dir_ / Prefs::kLockName, "");
    ToolRun r = Wakeline(dir_.parent_path(), {"prefs", "set", "Coins", "9", "--int", "--data-dir", dir_.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("another copy of the game is already running"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Prefs::GetInt("Coins"), 5);
  Prefs::Close();
  OpenOrFail(dir_);
  EXPECT_EQ(Prefs::GetInt("Coins"), 5);
}

// Past a file-size limit the write fails like a full disk, logged, instead of killing the process.
TEST_F(PrefsTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheGame) {
  OpenOrFail(dir_);
  Prefs::SetInt("Coins", 5);
  Prefs::Close();
  int code = InChild([&] {
    std::signal(SIGXFSZ, SIG_DFL);  // as a fresh process starts
    std::string error;
    if (!Prefs::Open(dir_.string(), error)) return 1;
    rlimit tight{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &tight);
    Prefs::SetString("Big", std::string(200000, 'z'));
    const bool logged = LogContains("error: prefs: could not save \"Big\"");
    Prefs::Close();
    return logged ? 0 : 2;
  });
  EXPECT_EQ(code, 0) << "128 + the signal when the limit killed the process";
  OpenOrFail(dir_);
  EXPECT_EQ(Prefs::GetInt("Coins"), 5);
}

TEST_F(PrefsTest, TheToolSaysWhyAStoreCannotBeReadAndPrintsEveryByte) {
  // Keys and values holding NUL come out whole.
  OpenOrFail(dir_);
  Prefs::SetString(std::string("a\0b", 3), std::string("x\0y", 3));
  Prefs::Close();
  ToolRun r = Wakeline(dir_.parent_path(), {"prefs", "list", "--data-dir", dir_.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, std::string("a\0b string x\0y\n", 15));
  r = Wakeline(dir_.parent_path(), {"prefs", "get", std::string("a"), "--data-dir", dir_.string()});
  EXPECT_EQ(r.code, 1);

  // A store file that cannot be opened (here a folder in its place, which even root cannot open
  // as a database): the tool says so and fails, for list and get alike.
  fs::rename(file(), dir_ / "moved.db");
  fs::create_directories(file());
  for (const char* cmd : {"list", "get"}) {
    std::vector<std::string> args = {"prefs", cmd};
    if (std::string(cmd) == "get") args.push_back("Coins");
    args.insert(args.end(), {"--data-dir", dir_.string()});
    r = Wakeline(dir_.parent_path(), args);
    EXPECT_EQ(r.code, 2) << cmd;
    EXPECT_NE(r.err.find("wakeline prefs: cannot read the saved progress"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace wl::test
