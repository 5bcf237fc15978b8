// The windowed front end: an SDL2 window with an OpenGL 3.3 core context, SDL events fed into
// the engine's input (mouse as pointer 0, each finger as a further pointer), the renderer and the
// UI presented every frame, frames paced to the target frame rate. The window's settings (full
// screen, vertical sync, its last size and position) live in the preference store.
#include "platform/runner/Windowed.h"

#include <SDL.h>
#include <SDL_image.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/runner/ClipboardSDL.h"
#include "platform/runner/GamepadSDL.h"
#include "platform/runner/WindowPlacement.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/RectTransform.h"

namespace wl {

namespace {

std::string gReason;

// The script's screenshot step reads back the frame just drawn (or draws one offscreen when
// there is no window).
[[maybe_unused]] const bool kScreenshotHook = [] {
  GameSession::ScreenshotHook() = [](const std::string& file, std::string& error) {
    return RenderSystem::Get().CaptureToFile(file, 1, error);
  };
  return true;
}();

bool Set(const char* v) { return v && *v; }

// The window's stored settings, as the game's key table lists them (the settings panel writes the
// two switches too).
constexpr const char* kFullScreenKey = "FullScreen";
constexpr const char* kVSyncKey = "VSync";
constexpr const char* kXKey = "WindowX";
constexpr const char* kYKey = "WindowY";
constexpr const char* kWidthKey = "WindowWidth";
constexpr const char* kHeightKey = "WindowHeight";
constexpr const char* kMaximizedKey = "WindowMaximized";

int StoredInt(const char* key, int fallback) { return Prefs::isOpen() ? Prefs::GetInt(key, fallback) : fallback; }

// The offscreen driver has no real display: its windows take any size, as asked.
bool OffscreenDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d && std::strcmp(d, "offscreen") == 0;
}

WindowRect Usable(int display) {
  SDL_Rect u{};
  if (SDL_GetDisplayUsableBounds(display, &u) != 0 || u.w <= 0 || u.h <= 0) return {};
  return {u.x, u.y, u.w, u.h};
}

// Where the window opens, before the window manager's frame is known: the stored size when it can
// be a window's and the stored place when its centre lies on a display, else the first window's
// size, centred. The frame is allowed for once the window is up (Window::Settle).
struct StartPlace {
  WindowRect rect;
  bool stored = false;     // the stored size, not the first window's
  bool centred = true;     // no stored place on a display
  bool onDisplay = false;  // rect is real coordinates on `display`, not SDL's centring
  int display = 0;
};

StartPlace StartRect() {
  StartPlace p;
  const bool sized = Prefs::isOpen() && Prefs::HasKey(kWidthKey) && Prefs::HasKey(kHeightKey);
  const std::int64_t w = sized ? Prefs::GetInt(kWidthKey) : kWindowDefaultWidth;
  const std::int64_t h = sized ? Prefs::GetInt(kHeightKey) : kWindowDefaultHeight;
  p.stored = sized && PlausibleWindowSize(w, h);
  p.rect = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
            p.stored ? static_cast<int>(w) : kWindowDefaultWidth,
            p.stored ? static_cast<int>(h) : kWindowDefaultHeight};
  if (OffscreenDriver()) return p;
  const bool positioned = p.stored && Prefs::HasKey(kXKey) && Prefs::HasKey(kYKey);
  const std::int64_t x = positioned ? Prefs::GetInt(kXKey) : 0, y = positioned ? Prefs::GetInt(kYKey) : 0;
  WindowRect u;
  if (positioned)
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n && p.centred; ++i)
      if (u = Usable(i); u.w > 0 && CentreOnArea(x, y, w, h, u)) p.display = i, p.centred = false;
  if (p.centred) u = Usable(p.display);
  if (u.w <= 0) return p;
  p.onDisplay = true;
  if (!p.stored) p.rect = FirstWindowSize(u, {});
  p.rect = p.centred ? CentreOnDisplay(p.rect.w, p.rect.h, u, {}) : FitOnDisplay(x, y, p.rect.w, p.rect.h, u, {});
  return p;
}

void StoreIfChanged(const char* key, int value) {
  if (!Prefs::isOpen()) return;
  if (Prefs::HasKey(key) && Prefs::GetInt(key) == value) return;
  Prefs::SetInt(key, value);
}

KeyCode KeyFromSDL(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a keyboard's or a phone's Back is the way out too
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

// Fingers get pointer ids 1.. while they touch; the mouse is pointer 0.
struct Fingers {
  static constexpr int kMax = 10;
  SDL_FingerID ids[kMax] = {};
  bool used[kMax] = {};
  int Slot(SDL_FingerID id, bool create) {
    for (int i = 0; i < kMax; ++i)
      if (used[i] && ids[i] == id) return i;
    if (!create) return -1;
    for (int i = 0; i < kMax; ++i)
      if (!used[i]) {
        used[i] = true;
        ids[i] = id;
        return i;
      }
    return -1;
  }
};

class Window {
 public:
  bool Open(std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are pointers of their own
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no display could be opened (") + SDL_GetError() + ")";
      return false;
    }
    videoUp_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Screen::fullScreen = StoredInt(kFullScreenKey, 0) != 0;
    Screen::vSync = StoredInt(kVSyncKey, 1) != 0;
    start_ = StartRect();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (StoredInt(kMaximizedKey, 0) != 0) flags |= SDL_WINDOW_MAXIMIZED;
    const WindowRect& r = start_.rect;
    window_ = SDL_CreateWindow("Wakeline", r.x, r.y, r.w, r.h, flags);
    if (!window_ && start_.stored) {
      // A stored size the driver refuses must not stop every later start: open the first
      // window's size instead, which is what the store gets when the window closes.
      Debug::LogWarning("the window's stored size " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                        " could not be opened (" + SDL_GetError() + "); opening the default size");
      start_.stored = false;
      start_.centred = true;
      const WindowRect u = Usable(start_.display);
      const WindowRect first = u.w > 0 ? FirstWindowSize(u, {})
                                       : WindowRect{0, 0, kWindowDefaultWidth, kWindowDefaultHeight};
      start_.rect = u.w > 0 ? CentreOnDisplay(first.w, first.h, u, {})
                            : WindowRect{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                                         static_cast<int>(SDL_WINDOWPOS_CENTERED), first.w, first.h};
      window_ = SDL_CreateWindow("Wakeline", start_.rect.x, start_.rect.y, start_.rect.w, start_.rect.h, flags);
    }
    if (!window_) {
      error = std::string("the window could not be opened (") + SDL_GetError() + ")";
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kWindowMinWidth, kWindowMinHeight);
    SetIcon();
    openedAt_ = SDL_GetTicks64();
    // Without a display to place on (the offscreen driver) there is no frame to wait for.
    settled_ = !start_.onDisplay || (flags & SDL_WINDOW_MAXIMIZED) != 0;
    geometry_ = {start_.rect.x, start_.rect.y, start_.rect.w, start_.rect.h};
    RememberGeometry();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error = std::string("no OpenGL 3.3 context (") + SDL_GetError() + ")";
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    vSync_ = Screen::vSync;
    ApplySwapInterval();
    ImGuiLayer::EnsureContext();
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    if (!RenderSystem::Get().AttachWindow(window_, error)) return false;
    fullScreen_ = Screen::fullScreen;
    if (fullScreen_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateSize();
    // Pads are optional: without them the game plays on keyboard, mouse and touch.
    if (std::string padError; !sdl_input::Start(padError)) Debug::LogWarning(padError);
    sdl_clipboard::Attach();
    return true;
  }

  void Close() {
    sdl_clipboard::Detach();
    sdl_input::Stop();
    if (window_) SaveGeometry();
    RenderSystem::Get().StopGL();
    if (imguiSdl_ && ImGui::GetCurrentContext()) ImGui_ImplSDL2_Shutdown();
    imguiSdl_ = false;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
  }

  // Returns false when the window was closed.
  bool PumpEvents() {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
      if (imguiSdl_ &&
          (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_WINDOWEVENT))
        ImGui_ImplSDL2_ProcessEvent(&e);
      switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
          // The game pauses a race when the player leaves the window.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::FeedFocusLost();
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateSize();
          if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
            RememberGeometry();
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (e.key.repeat) break;
          const bool down = e.type == SDL_KEYDOWN;
          if (down && e.key.keysym.sym == SDLK_F11) {
            Screen::fullScreen = !Screen::fullScreen;
            if (Prefs::isOpen()) Prefs::SetInt(kFullScreenKey, Screen::fullScreen ? 1 : 0);
          }
          KeyCode k = KeyFromSDL(e.key.keysym.sym);
          if (k != KeyCode::None) Input::FeedKey(k, down);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          const bool down = e.type == SDL_MOUSEBUTTONDOWN;
          if (e.button.button == SDL_BUTTON_LEFT)
            Input::FeedPointer(0, ToScreen(e.button.x, e.button.y), down);
          else if (e.button.button == SDL_BUTTON_RIGHT)
            Input::FeedKey(KeyCode::Mouse1, down);
          else if (e.button.button == SDL_BUTTON_MIDDLE)
            Input::FeedKey(KeyCode::Mouse2, down);
          break;
        }
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          Input::FeedPointer(0, ToScreen(e.motion.x, e.motion.y), (e.motion.state & SDL_BUTTON_LMASK) != 0);
          Input::FeedMouseDelta({e.motion.xrel * ratioX_, -e.motion.yrel * ratioY_});
          break;
        case SDL_MOUSEWHEEL:
          if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
          Input::FeedScroll(static_cast<float>(e.wheel.y) * 0.1f);  // a notch is a tenth, as pointer axes count
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const bool up = e.type == SDL_FINGERUP;
          int slot = fingers_.Slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
          if (slot < 0) break;
          Vector2 p{e.tfinger.x * static_cast<float>(Screen::width),
                    (1.0f - e.tfinger.y) * static_cast<float>(Screen::height)};
          Input::FeedPointer(1 + slot, p, !up);
          // The first finger's drags also move the pointer axes (orbit cameras, turntables).
          if (slot == 0 && e.type == SDL_FINGERMOTION)
            Input::FeedMouseDelta(
                {e.tfinger.dx * static_cast<float>(Screen::width), -e.tfinger.dy * static_cast<float>(Screen::height)});
          if (up) fingers_.used[slot] = false;
          break;
        }
        default: break;
      }
    }
    Settle();
    if (Screen::fullScreen != fullScreen_) {
      fullScreen_ = Screen::fullScreen;
      SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      UpdateSize();
    }
    if (Screen::vSync != vSync_) {
      vSync_ = Screen::vSync;
      ApplySwapInterval();
    }
    return open;
  }

  void Swap() { SDL_GL_SwapWindow(window_); }

 private:
  // Window points (origin top-left) to screen pixels (origin bottom-left).
  Vector2 ToScreen(int x, int y) const {
    return {static_cast<float>(x) * ratioX_, static_cast<float>(Screen::height) - static_cast<float>(y) * ratioY_};
  }
  // Adaptive sync where the driver has it (a late frame tears rather than waits a whole refresh).
  void ApplySwapInterval() {
    if (!vSync_) {
      SDL_GL_SetSwapInterval(0);  // paced by the target frame rate alone
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {
      SDL_GL_SetSwapInterval(1);
    }
  }
  // The window's own icon, from the assets when they hold it.
  void SetIcon() {
    const std::string file = Application::assetsPath() + "/icons/wakeline-64.png";
    if (SDL_Surface* icon = IMG_Load(file.c_str())) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  // The last size and position as a window: full screen and maximised states keep what was
  // before them, so leaving them gives the window back.
  void RememberGeometry() {
    const Uint32 f = SDL_GetWindowFlags(window_);
    if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    maximized_ = (f & SDL_WINDOW_MAXIMIZED) != 0;
    if (maximized_ || (f & SDL_WINDOW_MINIMIZED)) return;
    // Until the window manager has framed the window its place is the one asked for: storing a
    // place read in between would move the window by the frame on every start.
    if (!settled_) return;
    SDL_GetWindowPosition(window_, &geometry_.x, &geometry_.y);
    SDL_GetWindowSize(window_, &geometry_.w, &geometry_.h);
  }
  // Once the frame is known (or has had its time to appear), moves the client area to where it
  // was asked to be and fits frame and all into the usable area: a window manager that places the
  // frame where the client area was asked for would otherwise push it down by the title bar.
  void Settle() {
    if (settled_) return;
    WindowFrame f;
    const bool known = SDL_GetWindowBordersSize(window_, &f.top, &f.left, &f.bottom, &f.right) == 0 &&
                       (f.top | f.left | f.bottom | f.right) != 0;
    if (!known && SDL_GetTicks64() - openedAt_ < kFrameWaitMs) return;
    if (!known) f = {};
    settled_ = true;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    const WindowRect u = Usable(start_.display);
    if (u.w <= 0) return;
    WindowRect want = start_.rect;
    if (!start_.stored) want = FirstWindowSize(u, f);
    want = start_.centred ? CentreOnDisplay(want.w, want.h, u, f) : FitOnDisplay(want.x, want.y, want.w, want.h, u, f);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != want.w || h != want.h) SDL_SetWindowSize(window_, want.w, want.h);
    SDL_GetWindowPosition(window_, &x, &y);
    if (x != want.x || y != want.y) SDL_SetWindowPosition(window_, want.x, want.y);
    geometry_ = {want.x, want.y, want.w, want.h};
    UpdateSize();
    Debug::Log("window placed at " + std::to_string(want.x) + "," + std::to_string(want.y) + " " +
               std::to_string(want.w) + "x" + std::to_string(want.h) + " in a frame of " + std::to_string(f.top) + "," +
               std::to_string(f.left) + "," + std::to_string(f.bottom) + "," + std::to_string(f.right) +
               " (top, left, bottom, right)");
  }
  void SaveGeometry() {
    RememberGeometry();
    if (geometry_.w < kWindowMinWidth || geometry_.h < kWindowMinHeight) return;
    StoreIfChanged(kXKey, geometry_.x);
    StoreIfChanged(kYKey, geometry_.y);
    StoreIfChanged(kWidthKey, geometry_.w);
    StoreIfChanged(kHeightKey, geometry_.h);
    StoreIfChanged(kMaximizedKey, maximized_ ? 1 : 0);
  }
  void UpdateSize() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    if (pw <= 0 || ph <= 0) return;  // minimised: keep the last size
    Screen::width = pw;
    Screen::height = ph;
    ratioX_ = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    ratioY_ = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoUp_ = false;
  bool imguiSdl_ = false;
  bool fullScreen_ = false;
  bool vSync_ = true;
  bool maximized_ = false;
  bool settled_ = true;
  Uint64 openedAt_ = 0;
  StartPlace start_;
  static constexpr Uint64 kFrameWaitMs = 500;  // a window manager frames a new window well within this
  SDL_Rect geometry_{};
  float ratioX_ = 1, ratioY_ = 1;
  Fingers fingers_;
};

}  // namespace

bool WindowAvailable() {
  // Without a display SDL would fall back silently to a driver that shows nothing.
  if (!Set(std::getenv("SDL_VIDEODRIVER")) && !Set(std::getenv("DISPLAY")) && !Set(std::getenv("WAYLAND_DISPLAY"))) {
    gReason =
        "no display found (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless (see --help), "
        "or set SDL_VIDEODRIVER=offscreen to render without a display";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    gReason = std::string("no display could be opened (") + SDL_GetError() + "); run with --headless (see --help)";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool dummy = driver && std::strcmp(driver, "dummy") == 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (dummy) {
    gReason = "the dummy video driver shows nothing; run with --headless (see --help)";
    return false;
  }
  return true;
}

std::string WindowUnavailableReason() {
  return gReason.empty() ? "no window can be opened here; run with --headless (see --help)" : gReason;
}

namespace {

// The error on the game's own screen, over what was showing, until the player presses Escape or
// Return or closes the window.
void ShowErrorScreen(Window& win, const std::string& error) {
  GameObject* root = GameObject::Create("ErrorScreen");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = 32000;
  auto fill = [](GameObject* g, float inset) {
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {-inset, -inset};
  };
  GameObject* shade = GameObject::Create("Shade", root->transform());
  fill(shade, 0);
  shade->AddComponent<Image>()->color = Color(0.04f, 0.06f, 0.09f, 1.0f);
  GameObject* label = GameObject::Create("Message", root->transform());
  fill(label, 160);
  auto* text = label->AddComponent<Text>();
  text->fontSize = 26;
  text->alignment = TextAnchor::MiddleCenter;
  text->SetText("The game cannot go on.\n\n" + error + "\n\nPress Escape to close.");
  while (win.PumpEvents()) {
    Engine::Get().Frame(Time::kTicksPerSecond / 30);
    win.Swap();
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Return)) break;
    SDL_Delay(30);
  }
}

}  // namespace

int RunWindowed(GameSession& session) {
  Window win;
  std::string error;
  if (!win.Open(error)) {
    win.Close();
    std::fprintf(stderr, "wakeline: %s; run with --headless (see --help)\n", error.c_str());
    return 2;
  }
  const Uint64 freq = SDL_GetPerformanceFrequency();
  auto toTicks = [&](Uint64 counts) {
    return static_cast<Ticks>(static_cast<double>(counts) / static_cast<double>(freq) *
                              static_cast<double>(Time::kTicksPerSecond));
  };
  Uint64 last = SDL_GetPerformanceCounter();
  bool first = true;
  while (true) {
    if (!win.PumpEvents()) break;
    const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
    Uint64 now = SDL_GetPerformanceCounter();
    Ticks delta = first ? Time::kTicksPerSecond / fps : toTicks(now - last);
    first = false;
    last = now;
    if (!session.Step(delta)) {
      win.Swap();
      // A scene that could not be loaded is shown to the player, not left as a frozen screen.
      if (!session.fatalError().empty()) ShowErrorScreen(win, session.fatalError());
      break;
    }
    win.Swap();
    // Sleep off what is left of this frame's share of a second (the kernel's timer is good to
    // well under a millisecond, so there is no need to spin the last stretch and burn a core).
    const Uint64 budget = freq / static_cast<Uint64>(fps);
    Uint64 spent = SDL_GetPerformanceCounter() - now;
    if (spent < budget) {
      const double left = static_cast<double>(budget - spent) / static_cast<double>(freq);
      std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
  }
  win.Close();
  return session.exitCode();
}

}  // namespace wl
