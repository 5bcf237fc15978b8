// Opening the store: the damaged file moved aside, a good copy restored or a new store made, the
// statements prepared; and closing it.
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/core/Application.h"
#include "platform/prefs/internal/PrefsStore.h"

namespace wl {

using namespace prefs_detail;

namespace {

// Puts a finished temporary store in place: synced, renamed over p, its folder synced. On any
// failure the temporary goes and error says why.
bool MoveIntoPlace(const fs::path& tmp, const fs::path& p, std::string& error) {
  std::error_code ec;
  if (!SyncPath(tmp, false)) {
    error = std::strerror(errno);
  } else {
    fs::rename(tmp, p, ec);
    if (!ec) {
      SyncPath(p.parent_path(), true);
      return true;
    }
    error = ec.message();
  }
  RemoveWithSidecars(tmp);
  return false;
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
  if (rc != SQLITE_OK) {
    RemoveWithSidecars(tmp);
    return false;
  }
  return MoveIntoPlace(tmp, p, error);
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
  if (c == Check::Salvageable) c = Check::Damaged;  // a copy is whole or it is not used
  if (c == Check::Ok && !writable) c = Check::Unusable, reason = "the data folder cannot be written";
  if (db) sqlite3_close(db);
  if (c != Check::Ok) {
    RemoveWithSidecars(tmp);
    return c;
  }
  return MoveIntoPlace(tmp, p, reason) ? Check::Ok : Check::Unusable;
}

// Copies the rows of a damaged store whose prefs table reads cleanly into a fresh store at p (built
// under a temporary name and checked before the rename). The damaged file is opened read-only and
// with triggers and views off, so nothing it carries runs and nothing in it changes.
bool Salvage(const fs::path& damaged, const fs::path& p, int& rows, std::string& error) {
  const fs::path tmp = p.string() + ".salvage";
  RemoveWithSidecars(tmp);
  if (!CreateFresh(tmp, error)) return false;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK) {
    Harden(db);
    sqlite3_stmt* attach = nullptr;
    const std::string uri = "file:" + PercentEncodePath(fs::absolute(damaged).string()) + "?mode=ro";
    rc = sqlite3_prepare_v2(db, "ATTACH ?1 AS damaged", -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(attach);
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(db, "INSERT INTO main.prefs (key, type, value) SELECT key, type, value FROM damaged.prefs",
                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rows = sqlite3_changes(db);
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_exec(db, "DETACH damaged", nullptr, nullptr, nullptr);
  } else {
    error = sqlite3_errstr(rc);
  }
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_ERROR, error = "cannot close the new store";
  if (rc == SQLITE_OK && !CopyIsSound(tmp, error)) rc = SQLITE_CORRUPT;
  if (rc != SQLITE_OK) {
    RemoveWithSidecars(tmp);
    return false;
  }
  return MoveIntoPlace(tmp, p, error);
}

}  // namespace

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
    if (c == Check::Damaged || c == Check::Salvageable) {
      std::string moveError;
      fs::path moved = MoveAside(file, kDamagedPrefix, moveError);
      if (moved.empty())
        return detach(file.string() + " is damaged (" + reason + ") and cannot be moved aside (" + moveError + ")");
      Debug::LogError("prefs: " + file.string() + " is damaged (" + reason + "); moved it aside to " + moved.string());
      have = false;
      lostMain = true;
      // Its rows are the newest progress there is: a good copy is older, so it is the fallback.
      int rows = 0;
      std::string why;
      if (c == Check::Salvageable && Salvage(moved, file, rows, why)) {
        Debug::LogWarning("prefs: its prefs table reads cleanly; moved its " + std::to_string(rows) +
                          " saved value(s) into a fresh store");
        have = true;
      } else if (c == Check::Salvageable) {
        Debug::LogWarning("prefs: cannot read the rows of the damaged file (" + why + "); trying the good copies");
      }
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
    // A clean close leaves the session's writes in the newest good copy as well as in the file.
    Backup();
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

bool Prefs::isOpen() { return S().mode != Mode::Closed; }
bool Prefs::detached(std::string* why) {
  if (why) *why = S().mode == Mode::Detached ? S().noWriteReason : std::string();
  return S().mode == Mode::Detached;
}
bool Prefs::durable() { return S().mode == Mode::File && S().writable; }
int Prefs::unsavedChanges() { return static_cast<int>(S().pending.size()); }

}  // namespace wl
