// The preference store on SQLite: one database file in the data folder, WAL journal, an
// in-memory mirror that serves every read, and one committed statement per write.
//
// Durability: with WAL and synchronous=NORMAL a commit is in the operating system's hands when
// sqlite3_step returns, so killing the process at any moment keeps every acknowledged write; only
// an OS crash or power cut can roll back the last commits (the file stays consistent).
#include "platform/prefs/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/core/Application.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " type INTEGER NOT NULL,"  // 0 int, 1 float, 2 string
    " value)"
    " WITHOUT ROWID";

// Journal pages (4 KiB each) after which a write checkpoints by itself.
constexpr int kCheckpointCapPages = 10000;

struct Slot {
  Prefs::Type type = Prefs::Type::Int;
  int i = 0;
  float f = 0.0f;
  std::string s;
};

// Lets reads look keys up by string_view without building a std::string.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
};

enum class Mode {
  Closed,
  Memory,    // OpenInMemory: nothing reaches disk, every write counts as committed
  File,      // a checked database file (possibly read-only)
  Detached,  // the file could not be opened or created: the session runs from memory
};

struct Store {
  Mode mode = Mode::Closed;
  std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>> values;
  // Keys whose latest change is not on disk yet (a failed write); retried later.
  std::set<std::string, std::less<>> pending;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  bool writable = false;
  std::string noWriteReason;  // why writes cannot reach the file
  int lockFd = -1;
  int dirLockFd = -1;
  fs::path dir;
  bool rotated = false;  // the older copies moved up a generation this session
  sqlite3_int64 changesAtBackup = -1;
  // An open Prefs::Batch: its depth, whether its transaction began, whether a change in it failed,
  // the keys it changed (to mark them unsaved if it rolls back) and the acknowledgements it holds.
  int batchDepth = 0;
  bool batchBegun = false;
  bool batchFailed = false;
  std::string batchError;
  std::vector<std::string> batchKeys;
  std::vector<std::pair<std::string, Slot>> batchAcks;
};

Store& S() {
  static Store s;
  return s;
}

std::string Quote(std::string_view k) { return "\"" + std::string(k) + "\""; }

// ---- Files ---------------------------------------------------------------------------------

bool SyncPath(const fs::path& p, bool directory) {
  int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void RemoveWithSidecars(const fs::path& p) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix, ec);
}

std::string LocalStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames a damaged file (and its WAL and shared-memory files, which belong to it) to a name
// with the time in it. Returns the new path, or empty when it could not be moved.
fs::path MoveAside(const fs::path& p, const std::string& prefix, std::string& error) {
  std::string base = (p.parent_path() / (prefix + LocalStamp())).string();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(p, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = p.string() + suffix;
    if (fs::exists(side, ec)) fs::rename(side, target.string() + suffix, ec);
  }
  SyncPath(p.parent_path(), true);
  return target;
}

std::string PercentEncodePath(const std::string& p) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : p) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// ---- Opening and checking ------------------------------------------------------------------

enum class Check { Ok, Damaged, Unusable };

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a one-row pragma; returns the SQLite result code and the first column's text.
int PragmaText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      out.clear();
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
  sqlite3_finalize(st);
  return rc;
}

// Every connection refuses what a hostile file could carry: no triggers or views run, functions in
// the schema are untrusted, and writes that could damage the file directly are off.
void Harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

// The schema as SQLite records it for kSchema. A store holds this one table and nothing else.
constexpr const char* kStoredSchema =
    "CREATE TABLE prefs ( key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID";

// Empty when the schema is exactly the store's; else what is wrong with it.
std::string SchemaProblem(sqlite3* db) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &q, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db);
  std::string problem;
  int rows = 0, rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    auto text = [&](int c) {
      const unsigned char* t = sqlite3_column_text(q, c);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    ++rows;
    if (problem.empty() && (text(0) != "table" || text(1) != "prefs" || text(2) != kStoredSchema))
      problem = "the file holds a " + text(0).substr(0, 20) + " '" + text(1).substr(0, 60) +
                "' besides the prefs table";
  }
  if (rc != SQLITE_DONE && problem.empty()) problem = sqlite3_errmsg(db);
  sqlite3_finalize(q);
  if (problem.empty() && rows != 1) problem = "the file has no prefs table";
  return problem;
}

// Opens p and checks that it is a sound saved-progress store. On success db is open (read-only
// when the file or folder cannot be written, writable says which); otherwise db is closed and
// reason says why.
Check OpenChecked(const fs::path& p, sqlite3*& db, bool& writable, std::string& reason) {
  auto fail = [&](Check c, std::string why) {
    reason = std::move(why);
    sqlite3_close(db);
    db = nullptr;
    return c;
  };
  db = nullptr;
  int rc = sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) return fail(IsDamage(rc) ? Check::Damaged : Check::Unusable, sqlite3_errstr(rc));
  Harden(db);
  sqlite3_busy_timeout(db, 250);
  writable = !sqlite3_db_readonly(db, "main");
  std::string result;
  rc = PragmaText(db, "PRAGMA integrity_check(1)", result);
  if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) {
    // A WAL database in a folder we cannot write (no shared-memory or WAL file can be made):
    // read the file as it stands.
    sqlite3_close(db);
    db = nullptr;
    std::string uri = "file:" + PercentEncodePath(fs::absolute(p).string()) + "?immutable=1";
    rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) return fail(Check::Unusable, sqlite3_errstr(rc));
    Harden(db);
    writable = false;
    rc = PragmaText(db, "PRAGMA integrity_check(1)", result);
  }
  if (rc != SQLITE_OK) return fail(IsDamage(rc) ? Check::Damaged : Check::Unusable, sqlite3_errstr(rc));
  if (result != "ok") return fail(Check::Damaged, "integrity check: " + result);
  if (std::string why = SchemaProblem(db); !why.empty()) return fail(Check::Damaged, why);
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) {
    int ext = sqlite3_extended_errcode(db);
    if (IsDamage(ext)) return fail(Check::Damaged, sqlite3_errstr(ext));
    if ((ext & 0xff) == SQLITE_ERROR)
      return fail(Check::Damaged, "not a saved-progress store (" + std::string(sqlite3_errmsg(db)) + ")");
    return fail(Check::Unusable, sqlite3_errmsg(db));
  }
  if (writable) {
    std::string mode;
    rc = PragmaText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK || mode != "wal") {
      writable = false;
      reason = rc != SQLITE_OK ? sqlite3_errstr(rc) : "journal mode " + mode;
    } else {
      PragmaText(db, "PRAGMA synchronous=NORMAL", mode);
      // A checkpoint syncs the disk and can take milliseconds: Backup folds the journal into the
      // file at each scene load instead, and this cap only guards against a run with no loads.
      sqlite3_wal_autocheckpoint(db, kCheckpointCapPages);
    }
  }
  return Check::Ok;
}

// Checks a copy without changing it (read-only, no journal files made beside it).
bool CopyIsSound(const fs::path& p, std::string& reason) {
  sqlite3* db = nullptr;
  std::string uri = "file:" + PercentEncodePath(fs::absolute(p).string()) + "?immutable=1";
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::string result;
  if (rc == SQLITE_OK) {
    Harden(db);
    rc = PragmaText(db, "PRAGMA integrity_check(1)", result);
  }
  bool ok = rc == SQLITE_OK && result == "ok";
  if (!ok) reason = rc != SQLITE_OK ? sqlite3_errstr(rc) : "integrity check: " + result;
  if (ok) {
    reason = SchemaProblem(db);
    ok = reason.empty();
  }
  sqlite3_close(db);
  return ok;
}

// Makes a new, empty store at p. Built under a temporary name and renamed, so a store file that
// exists always has its table.
bool CreateFresh(const fs::path& p, std::string& error) {
  fs::path tmp = p.string() + ".new";
  RemoveWithSidecars(tmp);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    Harden(db);
    std::string mode;
    rc = PragmaText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Closing the last connection checkpoints the WAL into the file and removes it.
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_ERROR, error = "cannot close the new store";
  std::error_code ec;
  if (rc == SQLITE_OK && !SyncPath(tmp, false)) rc = SQLITE_IOERR, error = std::strerror(errno);
  if (rc == SQLITE_OK) {
    fs::rename(tmp, p, ec);
    if (ec) rc = SQLITE_IOERR, error = ec.message();
  }
  if (rc != SQLITE_OK) {
    RemoveWithSidecars(tmp);
    return false;
  }
  SyncPath(p.parent_path(), true);
  return true;
}

// Copies a backup into place as the live store, after checking the copy. The backup itself is
// only read. Returns Ok, Damaged (the backup is bad) or Unusable (the copy could not be made).
Check RestoreFrom(const fs::path& bak, const fs::path& p, std::string& reason) {
  fs::path tmp = p.string() + ".restore";
  RemoveWithSidecars(tmp);
  std::error_code ec;
  fs::copy_file(bak, tmp, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    reason = ec.message();
    RemoveWithSidecars(tmp);
    return Check::Unusable;
  }
  sqlite3* db = nullptr;
  bool writable = false;
  Check c = OpenChecked(tmp, db, writable, reason);
  if (c == Check::Ok && !writable) c = Check::Unusable, reason = "the data folder cannot be written";
  if (db) sqlite3_close(db);
  if (c == Check::Ok && !SyncPath(tmp, false)) c = Check::Unusable, reason = std::strerror(errno);
  if (c == Check::Ok) {
    fs::rename(tmp, p, ec);
    if (ec) c = Check::Unusable, reason = ec.message();
  }
  if (c != Check::Ok) {
    RemoveWithSidecars(tmp);
    return c;
  }
  SyncPath(p.parent_path(), true);
  return Check::Ok;
}

std::string InUse(const fs::path& dir) {
  return "another copy of the game is already running on the data folder " + dir.string() +
         "; close it first (two copies would overwrite each other's saved progress)";
}

// The folder itself is locked as well as the lock file: removing or replacing prefs.lock while a
// game runs must not let a second one in. (The lock file stays for copies that only know it.)
bool TakeLock(const fs::path& dir, std::string& error) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0 && ::flock(dfd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(dfd);
    error = e == EWOULDBLOCK ? InUse(dir) : "cannot lock the data folder " + dir.string() + ": " + std::strerror(e);
    return false;
  }
  fs::path p = dir / Prefs::kLockName;
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (dfd < 0)
      Debug::LogWarning("prefs: cannot create the lock file " + p.string() + " (" + std::strerror(errno) +
                        "); another copy of the game could use this data folder at the same time");
    S().dirLockFd = dfd;
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (dfd >= 0) ::close(dfd);
    error = e == EWOULDBLOCK ? InUse(dir) : "cannot lock the data folder " + dir.string() + ": " + std::strerror(e);
    return false;
  }
  S().lockFd = fd;
  S().dirLockFd = dfd;
  return true;
}

// ---- Loading, writing, notifying -----------------------------------------------------------

void LoadRows(Store& st) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(st.db, "SELECT key, type, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) return;
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
    int type = sqlite3_column_int(q, 1);
    int vt = sqlite3_column_type(q, 2);
    Slot s;
    bool ok = true;
    if (type == 0 && vt == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(q, 2);
      ok = v >= INT32_MIN && v <= INT32_MAX;
      s.type = Prefs::Type::Int;
      s.i = static_cast<int>(v);
    } else if (type == 1 && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER || vt == SQLITE_NULL)) {
      // SQLite stores NaN as NULL.
      s.type = Prefs::Type::Float;
      s.f = vt == SQLITE_NULL ? std::nanf("") : static_cast<float>(sqlite3_column_double(q, 2));
    } else if (type == 2 && vt == SQLITE_TEXT) {
      s.type = Prefs::Type::String;
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
      s.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
    } else {
      ok = false;
    }
    if (ok)
      st.values.insert_or_assign(std::move(key), std::move(s));
    else
      Debug::LogWarning("prefs: ignoring the entry " + Quote(key) + ", whose stored value does not match its type");
  }
  if (rc != SQLITE_DONE)
    Debug::LogError(std::string("prefs: reading the store stopped early: ") + sqlite3_errmsg(st.db));
  sqlite3_finalize(q);
}

// Commits one key's current state (slot, or absence when null). Memory stores always succeed.
bool Commit(Store& st, std::string_view key, const Slot* s, std::string& error) {
  if (st.mode == Mode::Memory || st.mode == Mode::Closed) return true;
  if (!st.db || !st.writable) {
    error = st.noWriteReason;
    return false;
  }
  sqlite3_stmt* q = s ? st.upsert : st.erase;
  sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (s) {
    sqlite3_bind_int(q, 2, static_cast<int>(s->type));
    switch (s->type) {
      case Prefs::Type::Int: sqlite3_bind_int(q, 3, s->i); break;
      case Prefs::Type::Float:
        if (std::isnan(s->f))
          sqlite3_bind_null(q, 3);
        else
          sqlite3_bind_double(q, 3, s->f);
        break;
      case Prefs::Type::String:
        sqlite3_bind_text(q, 3, s->s.data(), static_cast<int>(s->s.size()), SQLITE_STATIC);
        break;
    }
  }
  int rc = sqlite3_step(q);
  bool ok = rc == SQLITE_DONE;
  if (!ok) error = sqlite3_errmsg(st.db);
  sqlite3_reset(q);
  sqlite3_clear_bindings(q);
  if (st.batchBegun) {
    st.batchKeys.emplace_back(key);
    if (!ok && !st.batchFailed) st.batchFailed = true, st.batchError = error;
  }
  return ok;
}

void Notify(const std::string& key, const Slot& s) {
  auto& ev = EngineEvents::Get();
  if (ev.prefWritten.empty()) return;
  Prefs::Entry e{key, s.type, s.i, s.f, s.s};
  std::string v = Prefs::ValueJson(e);
  for (auto& f : ev.prefWritten) f(key, Prefs::TypeName(s.type), v);
}

// A committed change is acknowledged at once, or when the batch it belongs to has committed.
void Acknowledge(Store& st, const std::string& key, const Slot& s) {
  if (st.batchDepth > 0)
    st.batchAcks.emplace_back(key, s);
  else
    Notify(key, s);
}

// Retries the changes that failed earlier, in key order, stopping at the first that fails again.
void FlushPending(Store& st) {
  int saved = 0;
  std::string error;
  for (auto it = st.pending.begin(); it != st.pending.end();) {
    auto v = st.values.find(*it);
    const Slot* s = v == st.values.end() ? nullptr : &v->second;
    if (!Commit(st, *it, s, error)) break;
    if (s) Acknowledge(st, v->first, *s);
    it = st.pending.erase(it);
    ++saved;
  }
  if (saved > 0) Debug::Log("prefs: saved " + std::to_string(saved) + " earlier change(s) that had failed");
}

void Write(std::string_view key, Prefs::Type type, int i, float f, std::string_view s) {
  Store& st = S();
  auto it = st.values.find(key);
  if (it == st.values.end()) it = st.values.emplace(std::string(key), Slot{}).first;
  Slot& slot = it->second;
  slot.type = type;
  slot.i = i;
  slot.f = f;
  if (type == Prefs::Type::String)
    slot.s.assign(s.data(), s.size());
  else
    slot.s.clear();
  if (!st.pending.empty()) FlushPending(st);
  std::string error;
  if (Commit(st, key, &slot, error)) {
    if (!st.pending.empty())
      if (auto p = st.pending.find(key); p != st.pending.end()) st.pending.erase(p);
    Acknowledge(st, it->first, slot);
  } else {
    st.pending.emplace(key);
    // Inside a batch the batch reports the failure once, when it rolls back.
    if (!st.batchBegun)
      Debug::LogError("prefs: could not save " + Quote(key) + " (" + error +
                      "); the change holds until the game closes");
  }
}

void FinalizeStatements(Store& st) {
  for (sqlite3_stmt** q : {&st.upsert, &st.erase, &st.eraseAll}) {
    sqlite3_finalize(*q);
    *q = nullptr;
  }
}

std::string FloatText(float f) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  std::string t(buf, r.ptr);
  if (t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

}  // namespace

// ---- Opening and closing -------------------------------------------------------------------

bool Prefs::Open(const std::string& dataDir, std::string& error) {
  Close();
  // Past a file-size limit (ulimit -f) a write must fail like a full disk, with its log line,
  // instead of the signal ending the game without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  Store& st = S();
  fs::path dir = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec && !fs::is_directory(dir)) {
    error = "cannot create the data folder " + dir.string() + ": " + ec.message();
    return false;
  }
  if (!TakeLock(dir, error)) return false;
  st.dir = dir;
  const fs::path file = dir / kFileName;

  auto detach = [&](const std::string& why) {
    Debug::LogError("prefs: " + why + "; progress changes will last for this session only");
    st.mode = Mode::Detached;
    st.noWriteReason = why;
    return true;
  };

  sqlite3* db = nullptr;
  bool writable = false;
  std::string reason;
  bool have = fs::exists(file, ec);
  bool lostMain = false;
  if (have) {
    Check c = OpenChecked(file, db, writable, reason);
    if (c == Check::Unusable) return detach("cannot open " + file.string() + " (" + reason + ")");
    if (c == Check::Damaged) {
      std::string moveError;
      fs::path moved = MoveAside(file, kDamagedPrefix, moveError);
      if (moved.empty())
        return detach(file.string() + " is damaged (" + reason + ") and cannot be moved aside (" + moveError + ")");
      Debug::LogError("prefs: " + file.string() + " is damaged (" + reason + "); moved it aside to " + moved.string());
      have = false;
      lostMain = true;
    }
  }
  if (!have) {
    // A journal without its store must not be replayed into a restored or new one.
    fs::path wal = file.string() + "-wal";
    fs::remove(file.string() + "-shm", ec);
    if (fs::exists(wal, ec)) {
      std::string moveError;
      fs::path moved = MoveAside(wal, std::string(kFileName) + ".orphan-wal-", moveError);
      Debug::LogWarning("prefs: found a journal without its store" + (moved.empty()
                                                                          ? " and cannot move it (" + moveError + ")"
                                                                          : "; moved it aside to " + moved.string()));
      if (moved.empty()) return detach("cannot move the stray journal " + wal.string() + " aside");
    }
  }
  // No usable store: bring back the newest good copy, trying older generations after a damaged one.
  for (int g = 0; !have && g < kBackupGenerations; ++g) {
    const fs::path copy = dir / BackupName(g);
    if (!fs::exists(copy, ec)) continue;
    Check c = RestoreFrom(copy, file, reason);
    if (c == Check::Ok) {
      Debug::LogWarning(std::string("prefs: restored the saved progress from the ") +
                        (g == 0 ? "last good copy " : "older good copy ") + copy.string());
      have = true;
    } else if (c == Check::Damaged) {
      std::string moveError;
      fs::path moved = MoveAside(copy, BackupName(g) + ".damaged-", moveError);
      Debug::LogError("prefs: the " + std::string(g == 0 ? "last" : "older") + " good copy " + copy.string() +
                      " is damaged too (" + reason + ")" +
                      (moved.empty() ? "" : "; moved it aside to " + moved.string()));
    } else {
      return detach("cannot restore the good copy " + copy.string() + " (" + reason + ")");
    }
  }
  if (!have) {
    if (lostMain)
      Debug::LogError("prefs: no good copy to restore; starting a new saved-progress store");
    else
      Debug::Log("prefs: starting a new saved-progress store at " + file.string());
    std::string createError;
    if (!CreateFresh(file, createError)) return detach("cannot create " + file.string() + " (" + createError + ")");
  }
  if (!db) {
    reason.clear();
    Check c = OpenChecked(file, db, writable, reason);
    if (c != Check::Ok) return detach("cannot open " + file.string() + " (" + reason + ")");
  }

  st.db = db;
  st.writable = writable;
  st.mode = Mode::File;
  if (writable) {
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    bool ok = sqlite3_prepare_v3(db,
                                 "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                                 " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                 -1, flags, &st.upsert, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, flags, &st.erase, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v3(db, "DELETE FROM prefs", -1, flags, &st.eraseAll, nullptr) == SQLITE_OK;
    if (!ok) {
      st.writable = false;
      reason = sqlite3_errmsg(db);
      FinalizeStatements(st);
    }
  }
  LoadRows(st);
  if (!st.writable) {
    st.noWriteReason = file.string() + " cannot be written" + (reason.empty() ? "" : " (" + reason + ")");
    Debug::LogError("prefs: " + st.noWriteReason + "; progress changes will last for this session only");
  }
  // The file has just passed its check: the best moment to refresh the last good copy.
  Backup();
  return true;
}

void Prefs::OpenInMemory() {
  Close();
  S().mode = Mode::Memory;
}

void Prefs::Close() {
  Store& st = S();
  if (st.mode == Mode::File) {
    if (!st.pending.empty()) FlushPending(st);
    if (!st.pending.empty())
      Debug::LogError("prefs: " + std::to_string(st.pending.size()) + " change(s) could not be saved before closing");
    FinalizeStatements(st);
    sqlite3_close(st.db);
    st.db = nullptr;
  }
  if (st.lockFd >= 0) ::close(st.lockFd);
  if (st.dirLockFd >= 0) ::close(st.dirLockFd);
  st.lockFd = st.dirLockFd = -1;
  st.rotated = false;
  st.values.clear();
  st.pending.clear();
  st.writable = false;
  st.noWriteReason.clear();
  st.changesAtBackup = -1;
  st.dir.clear();
  st.mode = Mode::Closed;
}

std::string Prefs::BackupName(int generation) {
  return generation <= 0 ? std::string(kBackupName) : std::string(kBackupName) + "." + std::to_string(generation);
}

bool Prefs::isOpen() { return S().mode != Mode::Closed; }
bool Prefs::detached(std::string* why) {
  if (why) *why = S().mode == Mode::Detached ? S().noWriteReason : std::string();
  return S().mode == Mode::Detached;
}
bool Prefs::durable() { return S().mode == Mode::File && S().writable; }
int Prefs::unsavedChanges() { return static_cast<int>(S().pending.size()); }

// ---- Reads ---------------------------------------------------------------------------------

namespace {
const Slot* Find(std::string_view k) {
  auto& v = S().values;
  auto it = v.find(k);
  return it == v.end() ? nullptr : &it->second;
}
}  // namespace

int Prefs::GetInt(std::string_view k) { return GetInt(k, 0); }
int Prefs::GetInt(std::string_view k, int d) {
  const Slot* e = Find(k);
  return e && e->type == Type::Int ? e->i : d;
}
float Prefs::GetFloat(std::string_view k) { return GetFloat(k, 0.0f); }
float Prefs::GetFloat(std::string_view k, float d) {
  const Slot* e = Find(k);
  return e && e->type == Type::Float ? e->f : d;
}
std::string Prefs::GetString(std::string_view k) { return GetString(k, ""); }
std::string Prefs::GetString(std::string_view k, std::string_view d) {
  const Slot* e = Find(k);
  return e && e->type == Type::String ? e->s : std::string(d);
}
bool Prefs::HasKey(std::string_view k) { return Find(k) != nullptr; }

bool Prefs::Get(std::string_view k, Entry& out) {
  const Slot* e = Find(k);
  if (!e) return false;
  out = Entry{std::string(k), e->type, e->i, e->f, e->s};
  return true;
}

// ---- Writes --------------------------------------------------------------------------------

void Prefs::SetInt(std::string_view k, int v) { Write(k, Type::Int, v, 0.0f, {}); }
void Prefs::SetFloat(std::string_view k, float v) { Write(k, Type::Float, 0, v, {}); }
void Prefs::SetString(std::string_view k, std::string_view v) { Write(k, Type::String, 0, 0.0f, v); }

void Prefs::DeleteKey(std::string_view k) {
  Store& st = S();
  auto it = st.values.find(k);
  if (it == st.values.end()) return;
  st.values.erase(it);
  if (!st.pending.empty()) FlushPending(st);
  std::string error;
  if (Commit(st, k, nullptr, error)) {
    if (auto p = st.pending.find(k); p != st.pending.end()) st.pending.erase(p);
  } else {
    st.pending.emplace(k);
    if (!st.batchBegun)
      Debug::LogError("prefs: could not delete " + Quote(k) + " (" + error +
                      "); the change holds until the game closes");
  }
}

void Prefs::DeleteAll() {
  Store& st = S();
  std::vector<std::string> keys;
  for (auto& [k, v] : st.values) keys.push_back(k);
  st.values.clear();
  if (st.mode != Mode::File && st.mode != Mode::Detached) return;
  std::string error;
  bool ok = st.db && st.writable;
  if (ok) {
    ok = sqlite3_step(st.eraseAll) == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(st.db);
    sqlite3_reset(st.eraseAll);
  } else {
    error = st.noWriteReason;
  }
  if (ok) {
    st.pending.clear();
  } else {
    for (auto& k : keys) st.pending.insert(std::move(k));
    Debug::LogError("prefs: could not delete every key (" + error + "); the change holds until the game closes");
  }
}

// ---- Batches -------------------------------------------------------------------------------

Prefs::Batch::Batch() {
  Store& st = S();
  if (st.batchDepth++ > 0) return;
  st.batchFailed = false;
  st.batchError.clear();
  st.batchKeys.clear();
  st.batchAcks.clear();
  if (st.mode != Mode::File || !st.db || !st.writable) return;
  char* msg = nullptr;
  st.batchBegun = sqlite3_exec(st.db, "BEGIN IMMEDIATE", nullptr, nullptr, &msg) == SQLITE_OK;
  if (!st.batchBegun) {
    // Each change then commits on its own, as outside a batch.
    Debug::LogWarning(std::string("prefs: cannot start a batch (") + (msg ? msg : "unknown error") +
                      "); its changes are saved one by one");
  }
  sqlite3_free(msg);
}

Prefs::Batch::~Batch() {
  Store& st = S();
  if (--st.batchDepth > 0) return;
  bool committed = true;
  if (st.batchBegun) {
    st.batchBegun = false;
    char* msg = nullptr;
    if (!st.batchFailed && sqlite3_exec(st.db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
      st.batchFailed = true;
      st.batchError = msg ? msg : sqlite3_errmsg(st.db);
    }
    sqlite3_free(msg);
    if (st.batchFailed) {
      sqlite3_exec(st.db, "ROLLBACK", nullptr, nullptr, nullptr);
      committed = false;
      for (auto& k : st.batchKeys) st.pending.insert(std::move(k));
      Debug::LogError("prefs: could not save " + std::to_string(st.batchKeys.size()) + " change(s) made together (" +
                      st.batchError + "); they hold until the game closes");
    }
  }
  std::vector<std::pair<std::string, Slot>> acks;
  acks.swap(st.batchAcks);
  st.batchKeys.clear();
  if (committed)
    for (auto& [k, slot] : acks) Notify(k, slot);
}

// ---- Last good copy ------------------------------------------------------------------------

void Prefs::Backup() {
  Store& st = S();
  if (st.mode != Mode::File || !st.writable || st.batchDepth > 0) return;
  if (!st.pending.empty()) FlushPending(st);
  const fs::path bak = st.dir / kBackupName;
  std::error_code ec;
  sqlite3_int64 changes = sqlite3_total_changes64(st.db);
  if (changes == st.changesAtBackup && fs::exists(bak, ec)) return;
  sqlite3_wal_checkpoint_v2(st.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  std::string check;
  int rc = PragmaText(st.db, "PRAGMA quick_check(1)", check);
  if (rc != SQLITE_OK || check != "ok") {
    Debug::LogError("prefs: the live store fails its check (" +
                    (rc != SQLITE_OK ? std::string(sqlite3_errstr(rc)) : check) + "); keeping the previous good copy");
    return;
  }
  // Once a session the copies move up a generation (the oldest goes), so the copies of earlier
  // sessions survive whatever this one writes. Only a copy that passes its check moves up.
  if (!st.rotated) {
    st.rotated = true;
    std::string why;
    for (int g = kBackupGenerations - 1; g > 0; --g) {
      const fs::path from = st.dir / Prefs::BackupName(g - 1);
      if (fs::exists(from, ec) && CopyIsSound(from, why)) fs::rename(from, st.dir / Prefs::BackupName(g), ec);
    }
  }
  // Copy into a temporary file and rename it over the old copy, so a crash mid-copy leaves the
  // previous copy whole.
  const fs::path tmp = st.dir / (std::string(kBackupName) + ".new");
  RemoveWithSidecars(tmp);
  sqlite3* dest = nullptr;
  rc = sqlite3_open_v2(tmp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::string error;
  if (rc == SQLITE_OK) {
    Harden(dest);
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", st.db, "main");
    if (b) {
      rc = sqlite3_backup_step(b, -1);
      sqlite3_backup_finish(b);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    } else {
      rc = sqlite3_errcode(dest);
    }
    if (rc != SQLITE_OK) error = sqlite3_errstr(rc);
  } else {
    error = sqlite3_errstr(rc);
  }
  sqlite3_close(dest);
  if (rc == SQLITE_OK && !SyncPath(tmp, false)) rc = SQLITE_IOERR, error = std::strerror(errno);
  if (rc == SQLITE_OK) {
    // The new copy is checked like any store before it replaces the previous one.
    if (!CopyIsSound(tmp, error)) rc = SQLITE_CORRUPT;
  }
  if (rc == SQLITE_OK) {
    fs::rename(tmp, bak, ec);
    if (ec) rc = SQLITE_IOERR, error = ec.message();
  }
  if (rc != SQLITE_OK) {
    RemoveWithSidecars(tmp);
    Debug::LogWarning("prefs: could not refresh the last good copy (" + error + "); the previous copy stays");
    return;
  }
  SyncPath(st.dir, true);
  st.changesAtBackup = changes;
}

// ---- Listing and formatting ----------------------------------------------------------------

void Prefs::List(std::vector<Entry>& out) {
  size_t first = out.size();
  for (auto& [k, v] : S().values) out.push_back(Entry{k, v.type, v.i, v.f, v.s});
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

std::string Prefs::ValueJson(const Entry& e) {
  switch (e.type) {
    case Type::Int: return std::to_string(e.i);
    case Type::Float: return std::isfinite(e.f) ? FloatText(e.f) : "null";
    case Type::String:
      // Bad UTF-8 must not stop the trace: replace it rather than throw.
      return nlohmann::json(e.s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return "null";
}

std::string Prefs::ValueText(const Entry& e) {
  switch (e.type) {
    case Type::Int: return std::to_string(e.i);
    case Type::Float:
      if (std::isnan(e.f)) return "nan";
      if (std::isinf(e.f)) return e.f > 0 ? "inf" : "-inf";
      return FloatText(e.f);
    case Type::String: return e.s;
  }
  return {};
}

const char* Prefs::TypeName(Type t) { return t == Type::Int ? "int" : (t == Type::Float ? "float" : "string"); }

}  // namespace wl
