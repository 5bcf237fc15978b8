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
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/runner/GamepadSDL.h"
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
constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
constexpr int kMinWidth = 320, kMinHeight = 180;

int StoredInt(const char* key, int fallback) { return Prefs::isOpen() ? Prefs::GetInt(key, fallback) : fallback; }

// The offscreen driver has no real display: its windows take any size, as asked.
bool OffscreenDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d && std::strcmp(d, "offscreen") == 0;
}

// Where the window opens: the stored size and position when they still fit a display, else the
// default size, shrunk (at 16:9) to fit a display smaller than it, centred.
SDL_Rect StartRect() {
  const bool sized = Prefs::isOpen() && Prefs::HasKey(kWidthKey) && Prefs::HasKey(kHeightKey);
  int w = sized ? Prefs::GetInt(kWidthKey) : kDefaultWidth;
  int h = sized ? Prefs::GetInt(kHeightKey) : kDefaultHeight;
  const bool useStored = sized && w >= kMinWidth && h >= kMinHeight;
  if (!useStored) w = kDefaultWidth, h = kDefaultHeight;
  SDL_Rect r{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), w, h};
  if (OffscreenDriver()) return r;
  const bool positioned = useStored && Prefs::HasKey(kXKey) && Prefs::HasKey(kYKey);
  int display = 0;
  bool onDisplay = false;
  SDL_Rect u{};
  if (positioned) {
    SDL_Point centre{Prefs::GetInt(kXKey) + w / 2, Prefs::GetInt(kYKey) + h / 2};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n && !onDisplay; ++i)
      if (SDL_GetDisplayUsableBounds(i, &u) == 0 && SDL_PointInRect(&centre, &u)) display = i, onDisplay = true;
  }
  if (!onDisplay && SDL_GetDisplayUsableBounds(display, &u) != 0) return r;
  if (u.w <= 0 || u.h <= 0) return r;
  if (!useStored && (w > u.w || h > u.h)) {
    // Leave room for the window's frame and the desktop's panels.
    const double scale = std::min(0.9 * u.w / kDefaultWidth, 0.9 * u.h / kDefaultHeight);
    w = std::max(kMinWidth, static_cast<int>(std::lround(kDefaultWidth * scale)));
    h = std::max(kMinHeight, static_cast<int>(std::lround(kDefaultHeight * scale)));
  }
  r.w = std::min(w, std::max(kMinWidth, u.w));
  r.h = std::min(h, std::max(kMinHeight, u.h));
  if (!onDisplay) {
    r.x = r.y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    return r;
  }
  r.x = std::clamp(Prefs::GetInt(kXKey), u.x, std::max(u.x, u.x + u.w - r.w));
  r.y = std::clamp(Prefs::GetInt(kYKey), u.y, std::max(u.y, u.y + u.h - r.h));
  return r;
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
    const SDL_Rect start = StartRect();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (StoredInt(kMaximizedKey, 0) != 0) flags |= SDL_WINDOW_MAXIMIZED;
    window_ = SDL_CreateWindow("Wakeline", start.x, start.y, start.w, start.h, flags);
    if (!window_) {
      error = std::string("the window could not be opened (") + SDL_GetError() + ")";
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    SetIcon();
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
    return true;
  }

  void Close() {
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
    SDL_GetWindowPosition(window_, &geometry_.x, &geometry_.y);
    SDL_GetWindowSize(window_, &geometry_.w, &geometry_.h);
  }
  void SaveGeometry() {
    RememberGeometry();
    if (geometry_.w < kMinWidth || geometry_.h < kMinHeight) return;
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
  text->alignment = Text::Anchor::MiddleCenter;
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
