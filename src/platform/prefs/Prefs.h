// The key-value preference store: ints, floats and strings by case-sensitive key.
// Reads come from an in-memory mirror; every Set/Delete is committed to disk before it returns.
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

  static int GetInt(std::string_view key);
  static int GetInt(std::string_view key, int defaultValue);
  static float GetFloat(std::string_view key);
  static float GetFloat(std::string_view key, float defaultValue);
  static std::string GetString(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static bool HasKey(std::string_view key);

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes are already durable; kept for callers that ask.
  static void Save() {}

  // Refreshes the last good copy of the store (called at each scene load).
  static void Backup();
  static void List(std::vector<Entry>& out);
  // Formats a value as JSON text (for the trace).
  static std::string ValueJson(const Entry& e);
  static const char* TypeName(Type t);
};

}  // namespace wl
