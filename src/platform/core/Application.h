// The application: platform, data folder, package identifier, settings, quitting, logging, and
// the event hub that the trace writer listens to.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace wl {

class Application {
 public:
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  static bool isMobilePlatform();
  static bool isEditor();
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string p);
  static const std::string& identifier();  // package identifier
  static void SetIdentifier(std::string id);
  static const std::string& assetsPath();  // folder holding build.json, scenes and templates
  static void SetAssetsPath(std::string p);
  static bool headless();
  static void SetHeadless(bool h);
  static void Quit();
  static bool quitRequested();
  static void ClearQuit();
  // Opens an address in the browser or store app (no shell; only http, https and, on Android,
  // market). On other platforms "market://details?id=X" opens the web store's details page (the
  // "storeWebDetailsURL" setting followed by X). Query names and values are percent-encoded.
  static void OpenURL(const std::string& url);
  // The address OpenURL would open; empty with the reason when it refuses it.
  static std::string PrepareURL(const std::string& url, std::string& error);
  static const std::string& lastOpenedURL();  // empty after a refused address

  // Settings from --config (a flat JSON object); text values by key with a fallback.
  static std::string Setting(std::string_view key, std::string_view fallback = "");
  static void SetSetting(std::string key, std::string value);
};

enum class LogLevel { Info, Warning, Error };

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
  // Log lines also go to standard error unless silenced (tests silence them).
  static void SetEcho(bool echo);
};

// Observers of engine events (the trace). Each list is called in subscription order.
struct EngineEvents {
  std::vector<std::function<void(const std::string& name, int index)>> sceneLoaded;
  std::vector<std::function<void(const std::string& path, bool active)>> activeChanged;
  std::vector<std::function<void(const std::string& path, const std::string& text)>> textChanged;
  std::vector<std::function<void(const std::string& key, const char* type, const std::string& jsonValue)>> prefWritten;
  std::vector<std::function<void(LogLevel, const std::string& text)>> logged;
  std::vector<std::function<void(const std::string& clip)>> soundPlayed;
  static EngineEvents& Get();
  void Clear();
};

}  // namespace wl
