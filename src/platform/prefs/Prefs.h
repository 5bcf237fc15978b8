// The key-value preference store: ints, floats and strings by case-sensitive key.
// Reads come from an in-memory mirror; every Set/Delete is committed to disk before it returns.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wl {

class Prefs {
 public:
  enum class Type { Int, Float, String };
  struct Entry {
    std::string key;
    Type type = Type::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
  };

  // Opens the store in dataDir (created if missing). Only one process may hold a data folder:
  // returns false with a message when another instance has it. A damaged file is moved aside
  // and the last good copy restored (or a new store started), with the log saying so.
  static bool Open(const std::string& dataDir, std::string& error);
  // An in-memory store that never touches disk (tests, tools).
  static void OpenInMemory();
  static void Close();
  static bool isOpen();
  // True when the store file could not be opened at all and the session runs from memory (why
  // says what stopped it); the saved values were then not read.
  static bool detached(std::string* why = nullptr);
  // True while writes reach a file (false for the in-memory store, a read-only or unreadable file).
  static bool durable();
  // How many keys hold a change that has not reached the file yet (failed writes).
  static int unsavedChanges();

  static int GetInt(std::string_view key);
  static int GetInt(std::string_view key, int defaultValue);
  static float GetFloat(std::string_view key);
  static float GetFloat(std::string_view key, float defaultValue);
  static std::string GetString(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static bool HasKey(std::string_view key);
  // The stored entry whatever its type; false when the key is absent.
  static bool Get(std::string_view key, Entry& out);

  // A write that cannot be committed (disk full, read-only folder) logs an error; the value still
  // serves this session and is retried at the next write, at the next Backup and at Close, with
  // every other unsaved change in one transaction (all of them reach the file or none does).
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes are already durable; kept for callers that ask.
  static void Save() {}

  // Writes and deletes made while a Batch lives are committed together when the outermost Batch
  // ends: all of them reach the file or none does. Reads see each change at once; the
  // acknowledgements (EngineEvents::prefWritten) follow the commit, in the order of the writes.
  // A batch that cannot commit is rolled back as a whole, logged once, and its changes wait as
  // failed writes do (retried whole, never change by change). Main thread only, like every write.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };

  // Refreshes the last good copy of the store (called at each scene load). Skipped when nothing
  // changed since the last copy, and refused (logged) when the live file or the new copy fails
  // its check. The first refresh of a session first moves the copies up a generation.
  static void Backup();
  // Every entry, sorted by key.
  static void List(std::vector<Entry>& out);
  // Formats a value as JSON text (for the trace).
  static std::string ValueJson(const Entry& e);
  // Formats a value as plain text (strings as they are; floats always show a point or exponent).
  static std::string ValueText(const Entry& e);
  static const char* TypeName(Type t);

  // File names inside the data folder.
  static constexpr const char* kFileName = "prefs.db";
  static constexpr const char* kBackupName = "prefs.db.bak";
  // Good copies kept: prefs.db.bak (refreshed at scene loads), then prefs.db.bak.1 and
  // prefs.db.bak.2 from earlier sessions (the copies move up one generation once a session).
  static constexpr int kBackupGenerations = 3;
  static std::string BackupName(int generation);
  static constexpr const char* kLockName = "prefs.lock";
  // Prefix of a damaged file moved aside; the local time and, if needed, a counter follow.
  static constexpr const char* kDamagedPrefix = "prefs.db.damaged-";
};

}  // namespace wl
