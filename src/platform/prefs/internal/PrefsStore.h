// What the preference store's files share: the store's state, its connection and the helpers
// that open, check and copy the database file. Included by src/platform/prefs/*.cpp only.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/prefs/Prefs.h"

namespace wl::prefs_detail {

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

inline Store& S() {
  static Store s;
  return s;
}

inline std::string Quote(std::string_view k) { return "\"" + std::string(k) + "\""; }

// Files (PrefsFiles.cpp).
bool SyncPath(const fs::path& p, bool directory);
void RemoveWithSidecars(const fs::path& p);
// Renames a damaged file (and its WAL and shared-memory files, which belong to it) to a name
// with the time in it. Returns the new path, or empty when it could not be moved.
fs::path MoveAside(const fs::path& p, const std::string& prefix, std::string& error);
std::string PercentEncodePath(const std::string& p);
// Locks the data folder for this process; false with the message when another game holds it.
bool TakeLock(const fs::path& dir, std::string& error);

// Checking (PrefsCheck.cpp).
// Salvageable: damaged only by schema objects beside the store's own intact table, whose rows
// can be read (triggers and views never run on the game's connections).
enum class Check { Ok, Damaged, Salvageable, Unusable };
// Runs a one-row pragma; returns the SQLite result code and the first column's text.
int PragmaText(sqlite3* db, const char* sql, std::string& out);
// Every connection refuses what a hostile file could carry (triggers, views, untrusted functions).
void Harden(sqlite3* db);
// Opens p and checks that it is a sound saved-progress store. On success db is open (read-only
// when the file or folder cannot be written, writable says which); otherwise db is closed and
// reason says why.
Check OpenChecked(const fs::path& p, sqlite3*& db, bool& writable, std::string& reason);
// Checks a copy without changing it (read-only, no journal files made beside it).
bool CopyIsSound(const fs::path& p, std::string& reason);

// Reads and writes (Prefs.cpp).
void LoadRows(Store& st);
void FlushPending(Store& st);
void FinalizeStatements(Store& st);

}  // namespace wl::prefs_detail
