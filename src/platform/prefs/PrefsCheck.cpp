// Checking a store file before it is trusted: integrity, the one expected table and nothing else,
// and the journal settings of a writable connection.
#include <string>

#include "platform/prefs/internal/PrefsStore.h"

namespace wl::prefs_detail {

namespace {

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The schema as SQLite records it for kSchema. A store holds this one table and nothing else.
constexpr const char* kStoredSchema =
    "CREATE TABLE prefs ( key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID";

// Empty when the schema is exactly the store's; else what is wrong with it. ours says whether the
// prefs table itself is exactly the store's (whatever else the file holds).
std::string SchemaProblem(sqlite3* db, bool& ours) {
  ours = false;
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
    if (text(0) == "table" && text(1) == "prefs" && text(2) == kStoredSchema) ours = true;
    if (problem.empty() && (text(0) != "table" || text(1) != "prefs" || text(2) != kStoredSchema))
      problem = "the file holds a " + text(0).substr(0, 20) + " '" + text(1).substr(0, 60) +
                "' besides the prefs table";
  }
  if (rc != SQLITE_DONE && problem.empty()) problem = sqlite3_errmsg(db);
  sqlite3_finalize(q);
  if (problem.empty() && rows != 1) problem = "the file has no prefs table";
  return problem;
}

}  // namespace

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
  // Extra objects beside an intact table of ours (a trigger, a view): damage whose rows still read.
  bool ours = false;
  if (std::string why = SchemaProblem(db, ours); !why.empty())
    return fail(ours ? Check::Salvageable : Check::Damaged, why);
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
    bool ours = false;
    reason = SchemaProblem(db, ours);
    ok = reason.empty();
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace wl::prefs_detail
