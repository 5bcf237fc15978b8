// The last good copies of the store: refreshed from the live file, checked, and moved up a
// generation once a session.
#include <cerrno>
#include <cstring>

#include "platform/core/Application.h"
#include "platform/prefs/internal/PrefsStore.h"

namespace wl {

using namespace prefs_detail;

std::string Prefs::BackupName(int generation) {
  return generation <= 0 ? std::string(kBackupName) : std::string(kBackupName) + "." + std::to_string(generation);
}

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

}  // namespace wl
