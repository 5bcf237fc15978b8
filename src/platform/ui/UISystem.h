// The UI system: lays the canvases out, routes pointers to widgets and draws everything through
// Dear ImGui (widget trees, the drop-down list, the toast, then the immediate-mode debug layer).
//
// Per frame: BeginFrame (right after input is latched) lays out and delivers pointer events;
// Draw (after LateUpdate) lays out again, reports text changes, builds the ImGui frame and hands
// the draw data to the presenter. Nothing here allocates once the widgets have been drawn once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace wl {

class Dropdown;
class GuiBehaviour;

// Components that adjust their children's rectangles (a slider's fill, a grid) implement this;
// the layout pass calls it after placing the component's own rectangle, before its children.
class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void OnLayout(RectTransform& self) = 0;
};

class UISystem : public EngineSystem {
 public:
  static UISystem& Get();

  int order() const override { return 100; }
  void BeginFrame() override;
  void Draw() override;
  void EngineStarted() override { Reset(); }
  void EngineStopping() override { Reset(); }
  void SceneLoaded(Scene&) override { layoutStale_ = true; }
  void SceneUnloading(Scene&) override { layoutStale_ = true; }

  // Lays every shown canvas out (rectangles and screen maps of every widget).
  void Layout();
  uint32_t layoutPass() const { return pass_; }
  // The next frame lays out before it routes pointers (code that changed widgets between frames).
  static void InvalidateLayout();
  // The topmost pointer-hit graphic at a screen point (origin bottom-left), or null.
  Graphic* Raycast(Vector2 screen) const;
  // The nearest enabled handler of the wanted kind at or above the hit graphic's object.
  enum class HandlerKind { Press, Drag, Scroll };
  Component* FindHandler(Graphic* hit, HandlerKind kind) const;
  // The press handler the mouse rests over (no button held), if any.
  Component* hovered() const { return hovered_.get(); }

  // Rectangle of a child in its parent's rectangle, and where its pivot sits there.
  static void ChildLayout(const RectTransform& rt, const Rect& parentRect, Rect& rect, Vector2& pivotPosition);

  // ---- Widgets' registrations ----
  void AddSelectable(Selectable* s);
  void RemoveSelectable(Selectable* s);
  void AddText(Text* t) { texts_.push_back(t); }
  void RemoveText(Text* t) { std::erase(texts_, t); }
  void AddGui(GuiBehaviour* g) { guis_.push_back(g); }
  void RemoveGui(GuiBehaviour* g) { std::erase(guis_, g); }
  void OpenDropdown(Dropdown* d);
  void CloseDropdown(Dropdown* d);
  Dropdown* openDropdown() const;
  bool inGuiPass() const { return inGui_; }
  int NextGuiId() { return guiId_++; }

  // ---- The short on-screen notice ----
  void ShowToast(const std::string& text, float seconds);
  bool toastVisible() const;
  const std::string& toastText() const { return toast_; }

  int framesDrawn() const { return framesDrawn_; }
  // Makes ImGui's draw data show this frame even when the frame skipped it (headless capture).
  void EnsureDrawData();

 private:
  UISystem();
  struct Clip {
    float x0, y0, x1, y1;  // screen pixels, origin bottom-left
    bool Contains(Vector2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  };
  struct Node {
    Graphic* graphic;
    Affine2 toScreen;
    Rect rect;
    Clip clip;
  };
  struct Track {
    int id = 0;
    Ref<Component> press, drag;
    bool dragging = false, eligibleForClick = false, overlay = false, active = true;
    int overlayItem = -1;
    Vector2 pressPosition, lastPosition;
  };

  void Reset();
  enum : uint8_t {
    kKnown = 1,
    kCanvas = 2,
    kRectTransform = 4,
    kLayoutController = 8,
    kRectMask = 16,
    kGraphic = 32,
    kBehaviour = 64,
    kScaleWithText = 128,
  };
  static uint8_t KindsOf(Component* c);
  void Visit(GameObject* go, const Rect& parentRect, const Affine2& parentToScreen, Clip clip, Canvas* canvas,
             float scale, bool isRoot);
  void ProcessPointers();
  void Release(Track& t, Vector2 pos, bool clickable);
  void DrawNode(const Node& n);
  void DrawDropdownList();
  void DrawToast();
  void RunGuiPass();
  void FeedImGui();

  uint32_t pass_ = 0;
  // What the last layout saw, to tell whether the next frame's pointers can use it as it is.
  bool layoutStale_ = true;
  uint64_t resumesAtLayout_ = 0;
  int layoutWidth_ = 0, layoutHeight_ = 0;
  std::vector<Canvas*> roots_;
  std::vector<Node> nodes_;
  std::vector<Track> tracks_;
  std::vector<Selectable*> selectables_;
  std::vector<Text*> texts_;
  std::vector<GuiBehaviour*> guis_;
  Ref<Component> hovered_;
  Ref<Component> openDropdown_;
  bool inGui_ = false;
  int guiId_ = 0;
  bool imguiMouseWasDown_ = false;
  bool imguiReleasePending_ = false;
  std::string toast_;
  int64_t toastUntil_ = 0;  // unscaled ticks
  bool imguiStale_ = true;  // this frame's widgets were not handed to ImGui
  void BuildImGuiFrame();
  int framesDrawn_ = 0;
};

}  // namespace wl
