#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>

extern char** environ;

namespace wl {

namespace {
struct AppState {
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  std::string dataPath;
  std::string identifier = "com.wakeline.game";
  std::string assetsPath = "assets";
  std::string lastUrl;
  bool headless = true;
  bool quit = false;
  bool echo = true;
  std::map<std::string, std::string, std::less<>> settings;
};
AppState& App() {
  static AppState s;
  return s;
}
}  // namespace

RuntimePlatform Application::platform() { return App().platform; }
void Application::SetPlatform(RuntimePlatform p) { App().platform = p; }
bool Application::isMobilePlatform() {
  return App().platform == RuntimePlatform::Android || App().platform == RuntimePlatform::IPhonePlayer;
}
bool Application::isEditor() { return App().platform == RuntimePlatform::WindowsEditor; }
const std::string& Application::persistentDataPath() { return App().dataPath; }
void Application::SetPersistentDataPath(std::string p) { App().dataPath = std::move(p); }
const std::string& Application::identifier() { return App().identifier; }
void Application::SetIdentifier(std::string id) { App().identifier = std::move(id); }
const std::string& Application::assetsPath() { return App().assetsPath; }
void Application::SetAssetsPath(std::string p) { App().assetsPath = std::move(p); }
bool Application::headless() { return App().headless; }
void Application::SetHeadless(bool h) { App().headless = h; }
void Application::Quit() { App().quit = true; }
bool Application::quitRequested() { return App().quit; }
void Application::ClearQuit() { App().quit = false; }
const std::string& Application::lastOpenedURL() { return App().lastUrl; }

void Application::OpenURL(const std::string& url) {
  App().lastUrl = url;
  bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("market://", 0) == 0;
  if (!allowed) {
    Debug::LogWarning("OpenURL refused an address with an unexpected scheme");
    return;
  }
  Debug::Log("OpenURL " + url);
  // Headless runs (tests, bots) never start a browser.
  if (App().headless) return;
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    Debug::LogWarning("OpenURL: xdg-open is not available");
    return;
  }
  // xdg-open hands the address over and exits at once; reap it so no zombie stays.
  waitpid(pid, nullptr, 0);
}

std::string Application::Setting(std::string_view key, std::string_view fallback) {
  auto it = App().settings.find(key);
  return it == App().settings.end() ? std::string(fallback) : it->second;
}
void Application::SetSetting(std::string key, std::string value) { App().settings[std::move(key)] = std::move(value); }

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }
void Debug::SetEcho(bool echo) { App().echo = echo; }

void Debug::Write(LogLevel level, std::string_view text) {
  if (App().echo) {
    const char* tag = level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
  auto& ev = EngineEvents::Get();
  if (!ev.logged.empty()) {
    std::string t(text);
    for (auto& f : ev.logged) f(level, t);
  }
}

EngineEvents& EngineEvents::Get() {
  static EngineEvents e;
  return e;
}

void EngineEvents::Clear() { *this = EngineEvents{}; }

}  // namespace wl
