/*
 * Holds the program-wide state behind Application, checks and opens addresses, and passes log
 * lines on to standard error and to observers. Application's setters and getters work on one
 * AppState, which App() hands out. An address goes through PrepareURL, which rewrites store pages,
 * resolves shipped pages and encodes the query; OpenURL then records the result and, outside
 * headless runs, starts a helper process for it. Debug's calls all end in Write, which feeds the
 * observers held by EngineEvents.
 */
#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

extern char** environ;

namespace wl {

namespace {
struct AppState {
  // A value set while running, not the build target, so the mobile, editor and store-page branches
  // can be exercised on a desktop.
  RuntimePlatform platform = RuntimePlatform::Linux;
  std::string dataPath;
  std::string identifier = "com.wakeline.game";
  std::string assetsPath = "assets";
  std::string lastUrl;
  bool headless = true;
  bool quit = false;
  bool echo = true;
  // The transparent std::less<> lets Setting search with a string_view without building a string
  // first.
  std::map<std::string, std::string, std::less<>> settings;
  std::vector<pid_t> openers;  // started address openers not yet reaped
};
// Built on the first call, so code that runs during static initialisation elsewhere still finds it
// constructed.
AppState& App() {
  static AppState s;
  return s;
}
}  // namespace

RuntimePlatform Application::platform() { return App().platform; }
void Application::SetPlatform(RuntimePlatform p) { App().platform = p; }
bool Application::isMobilePlatform() {
  return App().platform == RuntimePlatform::Android || App().platform == RuntimePlatform::IPhone;
}
bool Application::isEditor() { return App().platform == RuntimePlatform::DevEditor; }
const std::string& Application::persistentDataPath() { return App().dataPath; }
void Application::SetPersistentDataPath(std::string p) { App().dataPath = std::move(p); }
const std::string& Application::identifier() { return App().identifier; }
void Application::SetIdentifier(std::string id) { App().identifier = std::move(id); }
const std::string& Application::assetsPath() { return App().assetsPath; }
void Application::SetAssetsPath(std::string p) { App().assetsPath = std::move(p); }
bool Application::headless() { return App().headless; }
void Application::SetHeadless(bool h) { App().headless = h; }
// Only raises a flag; whoever runs the loop has to poll quitRequested and stop.
void Application::Quit() { App().quit = true; }
bool Application::quitRequested() { return App().quit; }
void Application::ClearQuit() { App().quit = false; }
const std::string& Application::lastOpenedURL() { return App().lastUrl; }

namespace {
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
bool Hex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Percent-encodes a query value (RFC 3986 unreserved characters stay; an existing %XX stays).
void EncodeValue(std::string_view v, std::string& out) {
  // Works byte by byte, so a UTF-8 character becomes several escapes. For example "a b%20%" gives
  // "a%20b%20%25": the blank is encoded, the complete escape is copied, and the final '%' has no
  // two hex digits after it and is encoded itself.
  static const char* kHex = "0123456789ABCDEF";
  for (size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == '%' && i + 2 < v.size() && Hex(static_cast<unsigned char>(v[i + 1])) &&
               Hex(static_cast<unsigned char>(v[i + 2]))) {
      out += v.substr(i, 3);
      i += 2;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// A page shipped with the game ("page:NAME.html", optionally "#fragment"): the file in the assets'
// pages folder, as a file address. Only plain names of pages that are there open.
std::string ShippedPage(std::string_view rest, std::string& error) {
  const size_t hash = rest.find('#');
  const std::string_view name = rest.substr(0, hash);
  // More than five characters are required, so ".html" alone is refused. The loop below allows no
  // slash and no capitals, which together with the ".." test keeps the name inside the pages
  // folder.
  bool plain = name.size() > 5 && name.substr(name.size() - 5) == ".html";
  for (char c : name) plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.');
  if (!plain || name.find("..") != std::string_view::npos) {
    error = "a shipped page with an unexpected name";
    return {};
  }
  std::error_code ec;
  const std::filesystem::path file =
      std::filesystem::absolute(std::filesystem::path(Application::assetsPath()) / "pages" / std::string(name), ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    error = "a shipped page that is not there (" + std::string(name) + ")";
    return {};
  }
  std::string out = "file://";
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : file.string()) {
    if (Unreserved(c) || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (hash != std::string_view::npos) {
    out += '#';
    EncodeValue(rest.substr(hash + 1), out);
  }
  return out;
}
}  // namespace

std::string Application::PrepareURL(const std::string& url, std::string& error) {
  static constexpr std::string_view kMarketDetails = "market://details?id=";
  static constexpr std::string_view kPage = "page:";
  std::string u = url;
  // The desktop has no store app: a store page opens as the web store's details page (by
  // default the game's own page about where it can be had).
  if (u.rfind(kMarketDetails, 0) == 0 && App().platform != RuntimePlatform::Android)
    u = Setting("storeWebDetailsURL", "page:store.html#") + u.substr(kMarketDetails.size());
  if (u.rfind(kPage, 0) == 0) return ShippedPage(std::string_view(u).substr(kPage.size()), error);
  const bool web = u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0;
  const bool market = u.rfind("market://", 0) == 0 && App().platform == RuntimePlatform::Android;
  if (!web && !market) {
    error = "an address with an unexpected scheme";
    return {};
  }
  // Without a '?' this is npos, and std::min below then makes the scan cover the whole address.
  const size_t q = u.find('?');
  // Blanks and control characters are only acceptable in the query, where they get encoded.
  for (size_t i = 0; i < std::min(q, u.size()); ++i)
    if (static_cast<unsigned char>(u[i]) <= 0x20 || u[i] == 0x7f) {
      error = "an address with blanks or control characters";
      return {};
    }
  if (q == std::string::npos) return u;
  const size_t hash = u.find('#', q);
  std::string out = u.substr(0, q + 1);
  std::string_view query(u.data() + q + 1, (hash == std::string::npos ? u.size() : hash) - q - 1);
  while (true) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Only the first '=' separates name from value; later ones are data and get encoded, so
    // "k=a=b" becomes "k=a%3Db".
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      EncodeValue(pair, out);
    } else {
      EncodeValue(pair.substr(0, eq), out);
      out += '=';
      EncodeValue(pair.substr(eq + 1), out);
    }
    // Tested after the pair is written, so an empty query or an empty pair after a trailing '&'
    // passes through unchanged.
    if (amp == std::string_view::npos) break;
    out += '&';
    query.remove_prefix(amp + 1);
  }
  if (hash != std::string::npos) out += u.substr(hash);
  return out;
}

void Application::OpenURL(const std::string& url) {
  std::string error;
  const std::string u = PrepareURL(url, error);
  if (u.empty()) {
    App().lastUrl.clear();
    Debug::LogWarning("OpenURL refused " + error);
    return;
  }
  // Recorded before the headless check, so a headless run can still read which address would have
  // been opened.
  App().lastUrl = u;
  Debug::Log("OpenURL " + u);
  // Headless runs (tests, bots) never start a browser.
  if (App().headless) return;
  // Openers that have finished are reaped without waiting; one still running (a browser started
  // in the foreground, a slow desktop) never holds up the frame.
  auto& openers = App().openers;
  // With WNOHANG, 0 means the child is still running and keeps its entry. Its pid means it was
  // just reaped and -1 that there is nothing to wait for; both drop the entry.
  std::erase_if(openers, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid = 0;
  // An argument vector and no shell: nothing in the address is ever interpreted.
  const char* argv[] = {"xdg-open", u.c_str(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    Debug::LogWarning("OpenURL: xdg-open is not available");
    return;
  }
  // Kept so that a later OpenURL can reap it; otherwise the finished child would stay a zombie.
  openers.push_back(pid);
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

// The echo switch affects standard error only; observers receive the line either way.
void Debug::Write(LogLevel level, std::string_view text) {
  if (App().echo) {
    const char* tag = level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
    // A string_view need not end in a zero byte, so the length is passed as the precision.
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

// Drops every subscription at once. It must not be called from a log observer, because Write is
// still walking that list.
void EngineEvents::Clear() { *this = EngineEvents{}; }

}  // namespace wl
