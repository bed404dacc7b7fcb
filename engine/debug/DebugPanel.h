#pragma once
// The in-game debug panel (Dear ImGui), an engine system in every engine, headless too.
//
// Opening and closing: the "Debug" virtual button (backquote or F1 on desktop), the Show / Hide /
// Toggle operations (the DebugPanelControl component calls them from a wired event, such as the
// settings screen's debug-console button), or code. Every change is told through the
// DebugPanelVisibility service (the ads manager hides the banner while the panel is up).
//
// Pointer: the panel reads the engine's primary pointer (mouse, finger, the scripted pointer of
// tests, the autopilot and replays alike), at frame start before the interface. A press that lands
// on the panel is claimed (Input::ClaimPointer): the interface and the 3D game ignore it until it
// is released. Keys and typed text come from SDL events through OnSdlEvent (SdlInput's hook).
//
// The frame: hidden, the panel checks the "Debug" button and nothing else. Shown, it builds its
// ImGui frame at frame start (so the entries' effects happen where the interface's clicks happen)
// and draws it in the render phase after the interface, through the renderer's debug drawer.
//
// Tabs: "Options", the options objects' entries by category (DebugOptionsList), and "Inspector"
// (Inspector.h).
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

union SDL_Event;
struct ImGuiContext;

namespace engine {

class Window;
class Renderer;
class DebugPanelVisibility;

// A rectangle of the panel in the engine's pointer coordinates (pixels, origin bottom-left).
struct PanelRect {
  float x = 0, y = 0, width = 0, height = 0;
  float centerX() const { return x + width / 2; }
  float centerY() const { return y + height / 2; }
  bool empty() const { return width <= 0 || height <= 0; }
};

// One entry of an options object: a property read and written through its getter and setter (the
// same calls code makes), or an operation shown as a button.
struct DebugEntry {
  enum class Kind { Bool, Int, Operation };
  std::string category;
  std::string name;
  Kind kind = Kind::Operation;
  std::function<bool()> getBool;
  std::function<void(bool)> setBool;
  std::function<int()> getInt;
  std::function<void(int)> setInt;
  int min = INT_MIN, max = INT_MAX;  // Int: the values the panel offers
  std::function<void()> invoke;      // Operation
  // Where the panel drew it last (empty until drawn): the control, and an Int range's steps.
  PanelRect rect, decrease, increase;
};

// The entries the Options tab lists, in the order added; categories in order of first appearance.
class DebugOptionsList {
 public:
  void AddBool(std::string category, std::string name, std::function<bool()> get, std::function<void(bool)> set);
  void AddInt(std::string category, std::string name, std::function<int()> get, std::function<void(int)> set,
              int min = INT_MIN, int max = INT_MAX);
  void AddOperation(std::string category, std::string name, std::function<void()> invoke);

  std::vector<DebugEntry>& entries() { return entries_; }
  const std::vector<DebugEntry>& entries() const { return entries_; }
  // The entry of that name (in any category), or null.
  const DebugEntry* Find(std::string_view name) const;
  std::vector<std::string> Categories() const;

 private:
  DebugEntry& Add(std::string category, std::string name, DebugEntry::Kind kind);
  std::vector<DebugEntry> entries_;
};

class Inspector;

class DebugPanel final : public EngineSystem {
 public:
  // With a window, the panel draws into it through the renderer (which must exist).
  DebugPanel(Engine& engine, Window* window);
  ~DebugPanel() override;
  DebugPanel(const DebugPanel&) = delete;
  DebugPanel& operator=(const DebugPanel&) = delete;

  static constexpr const char* kToggleButton = "Debug";

  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void Toggle() { SetVisible(!visible_); }
  bool visible() const { return visible_; }

  DebugOptionsList& options() { return options_; }
  Inspector& inspector() { return *inspector_; }

  // The tab shown: "Options" or "Inspector".
  enum class Tab { Options, Inspector };
  void SelectTab(Tab tab) { requestedTab_ = static_cast<int>(tab); }
  Tab tab() const { return tab_; }

  // Feeds an SDL event (keys and typed text) to the panel. True when the panel took it: a key
  // press or text while one of its fields is being typed into. Key releases always go on.
  bool OnSdlEvent(const SDL_Event& event);

  // Where the last shown frame put things, for tests and tools: the whole panel, a tab's button.
  PanelRect panelRect() const { return panelRect_; }
  PanelRect tabRect(Tab tab) const { return tabRects_[static_cast<int>(tab)]; }
  PanelRect closeRect() const { return closeRect_; }
  // The font size the panel chose for the screen (pixels).
  float fontSize() const { return fontSize_; }

  void OnFrameStart() override;

 private:
  void SetVisible(bool visible);
  void EnsureContext();
  void EnsureFont(float size);
  void FeedPointer();
  void BuildFrame();
  void DrawOptions();
  void Draw();  // render phase: the built frame into the window
  PanelRect ItemRect() const;

  Engine& engine_;
  Window* window_;
  Renderer* renderer_ = nullptr;
  DebugPanelVisibility& visibility_;
  DebugOptionsList options_;
  std::unique_ptr<Inspector> inspector_;
  ImGuiContext* context_ = nullptr;
  bool backendsReady_ = false;
  bool visible_ = false;
  bool frameBuilt_ = false;
  bool tapRelease_ = false;  // a tap within one frame: released in the next
  float fontSize_ = 0;
  std::vector<unsigned char> fontData_;
  Tab tab_ = Tab::Options;
  int requestedTab_ = -1;
  PanelRect panelRect_, closeRect_;
  PanelRect tabRects_[2];
};

}  // namespace engine
