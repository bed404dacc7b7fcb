#include "engine/debug/DebugPanel.h"

// Contents: the options list; set-up and tear-down; the frame (pointer, layout, the Options tab);
// drawing; keys.

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/content/Files.h"
#include "engine/core/Log.h"
#include "engine/debug/Inspector.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/services/DebugPanelVisibility.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// The options list

DebugEntry& DebugOptionsList::Add(std::string category, std::string name, DebugEntry::Kind kind) {
  DebugEntry& e = entries_.emplace_back();
  e.category = std::move(category);
  e.name = std::move(name);
  e.kind = kind;
  return e;
}

void DebugOptionsList::AddBool(std::string category, std::string name, std::function<bool()> get,
                               std::function<void(bool)> set) {
  DebugEntry& e = Add(std::move(category), std::move(name), DebugEntry::Kind::Bool);
  e.getBool = std::move(get);
  e.setBool = std::move(set);
}

void DebugOptionsList::AddInt(std::string category, std::string name, std::function<int()> get,
                              std::function<void(int)> set, int min, int max) {
  DebugEntry& e = Add(std::move(category), std::move(name), DebugEntry::Kind::Int);
  e.getInt = std::move(get);
  e.setInt = std::move(set);
  e.min = min;
  e.max = max;
}

void DebugOptionsList::AddOperation(std::string category, std::string name, std::function<void()> invoke) {
  Add(std::move(category), std::move(name), DebugEntry::Kind::Operation).invoke = std::move(invoke);
}

const DebugEntry* DebugOptionsList::Find(std::string_view name) const {
  for (const DebugEntry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string> DebugOptionsList::Categories() const {
  std::vector<std::string> out;
  for (const DebugEntry& e : entries_)
    if (std::find(out.begin(), out.end(), e.category) == out.end()) out.push_back(e.category);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Set-up and tear-down

namespace {

// Sized for a fingertip on a phone (about 1/24 of the short side, so a button is roughly 9 mm
// high), and no smaller than a desktop's small print.
float FontSizeFor(int width, int height) {
  return std::clamp(std::round(static_cast<float>(std::min(width, height)) / 24.f), 14.f, 48.f);
}

// Several engines may live at once (tests): each call works in this panel's ImGui context and
// leaves the caller's as it was.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

// Runs an entry's setter or operation; a failure is logged and the panel carries on (the ImGui
// frame must still be closed).
template <typename F>
void Guarded(const DebugEntry& e, F&& call) {
  try {
    call();
  } catch (const std::exception& x) {
    Log::ErrorF("Debug panel: {} failed: {}", e.name, x.what());
  }
}

}  // namespace

DebugPanel::DebugPanel(Engine& engine, Window* window)
    : engine_(engine), window_(window), visibility_(engine.Get<DebugPanelVisibility>()),
      inspector_(std::make_unique<Inspector>(engine)) {
  if (window_) {
    renderer_ = &engine.Get<Renderer>();
    renderer_->SetDebugDrawer([this] { Draw(); });
  }
}

DebugPanel::~DebugPanel() {
  if (renderer_) renderer_->SetDebugDrawer(nullptr);
  if (!context_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  if (backendsReady_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

void DebugPanel::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) frameBuilt_ = false;
  visibility_.SetVisible(visible);
}

// Made when the panel is first shown: an engine whose panel never opens pays nothing for it.
void DebugPanel::EnsureContext() {
  if (context_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the working folder
  io.LogFilename = nullptr;
  if (window_) {
    ImGui_ImplSDL2_InitForOpenGL(window_->sdl(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init("#version 300 es");
    backendsReady_ = true;
  }
  // Through SDL's file layer, as the game's own font is: on Android the font is a package asset.
  if (Result<std::string> bytes = ReadWholeFile(Font::DefaultPath()))
    fontData_.assign(bytes->begin(), bytes->end());
  else
    Log::InfoF("Debug panel: {}; using Dear ImGui's own font", bytes.error());
  ImGui::SetCurrentContext(previous);
}

// The font is baked at the size the screen asks for (crisper than scaling), again when it changes.
void DebugPanel::EnsureFont(float size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  ImFont* font = nullptr;
  if (!fontData_.empty()) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // fontData_ keeps the bytes
    font = io.Fonts->AddFontFromMemoryTTF(fontData_.data(), static_cast<int>(fontData_.size()), size, &config);
  }
  if (!font) {
    ImFontConfig config;
    config.SizePixels = size;
    io.Fonts->AddFontDefault(&config);
  }
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  style.ScaleAllSizes(size / 13.f);  // ImGui's sizes are made for its 13-pixel font
  style.FramePadding = ImVec2(size * 0.6f, size * 0.45f);
  style.ItemSpacing = ImVec2(size * 0.5f, size * 0.3f);
  style.ScrollbarSize = size * 1.1f;  // a scrollbar a finger can hold
  style.GrabMinSize = size;
  style.WindowRounding = 0;
  ImGui::GetStyle() = style;
  if (backendsReady_) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  } else {
    io.Fonts->Build();
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

void DebugPanel::OnFrameStart() {
  if (engine_.input().GetButtonDown(kToggleButton)) Toggle();
  if (!visible_) return;
  BuildFrame();
}

// The primary pointer as ImGui's mouse: y runs down from the top there.
void DebugPanel::FeedPointer() {
  Input& in = engine_.input();
  ImGuiIO& io = ImGui::GetIO();
  const Vector2 p = in.pointerPosition();
  io.MousePos = ImVec2(p.x, static_cast<float>(in.screenHeight()) - p.y);
  bool down = in.GetPointer();
  if (tapRelease_) {
    tapRelease_ = false;
    down = false;
  } else if (in.GetPointerDown() && !down) {
    // A tap that began and ended within the frame: ImGui sees the press now, the release next.
    down = true;
    tapRelease_ = true;
  }
  io.MouseDown[0] = down;
  io.MouseWheel = in.scrollDelta();
}

// Empty when the item is scrolled out of view: nothing there to press.
PanelRect DebugPanel::ItemRect() const {
  if (!ImGui::IsItemVisible()) return {};
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float height = ImGui::GetIO().DisplaySize.y;
  return {min.x, height - max.y, max.x - min.x, max.y - min.y};
}

void DebugPanel::BuildFrame() {
  EnsureContext();
  ContextScope scope(context_);
  Input& in = engine_.input();
  const int width = std::max(1, in.screenWidth()), height = std::max(1, in.screenHeight());
  EnsureFont(FontSizeFor(width, height));
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);  // the pointer comes in drawing pixels already
  io.DeltaTime = std::max(engine_.time().unscaledDeltaTime, 1e-4f);
  FeedPointer();
  if (backendsReady_) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // The press is the panel's when ImGui has it (it landed on the panel, or started there).
  if (io.WantCaptureMouse && (in.GetPointerDown() || in.GetPointer())) in.ClaimPointer();

  // Portrait (a phone): across the top of the screen, leaving the lower part of the track in view.
  // Landscape: a column on the left.
  const float w = io.DisplaySize.x, h = io.DisplaySize.y;
  const bool portrait = h >= w;
  const ImVec2 size = portrait ? ImVec2(w, std::round(h * 0.7f)) : ImVec2(std::min(w, std::max(w * 0.4f, fontSize_ * 24)), h);
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.94f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  bool close = false;
  ImGui::Begin("Debug panel", nullptr, flags);
  {
    const ImVec2 pos = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
    panelRect_ = {pos.x, h - (pos.y + extent.y), extent.x, extent.y};
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Debug panel");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float closeWidth = ImGui::CalcTextSize("Close").x + style.FramePadding.x * 2;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - closeWidth);
  if (ImGui::Button("Close")) close = true;
  closeRect_ = ItemRect();

  if (ImGui::BeginTabBar("tabs")) {
    const char* names[] = {"Options", "Inspector"};
    for (int t = 0; t < 2; ++t) {
      const ImGuiTabItemFlags tabFlags = requestedTab_ == t ? ImGuiTabItemFlags_SetSelected : 0;
      const bool open = ImGui::BeginTabItem(names[t], nullptr, tabFlags);
      tabRects_[t] = ItemRect();
      if (!open) continue;
      tab_ = static_cast<Tab>(t);
      ImGui::BeginChild("page");
      if (tab_ == Tab::Options) DrawOptions();
      else inspector_->Draw();
      ImGui::EndChild();
      ImGui::EndTabItem();
    }
    requestedTab_ = -1;
    ImGui::EndTabBar();
  }
  ImGui::End();
  ImGui::Render();
  frameBuilt_ = true;
  if (close) Hide();
}

// The options' entries under their categories' headers, in the order they were added.
void DebugPanel::DrawOptions() {
  std::vector<DebugEntry>& entries = options_.entries();
  if (entries.empty()) ImGui::TextDisabled("No options registered.");
  const ImGuiStyle& style = ImGui::GetStyle();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& category = entries[i].category;
    bool first = true;
    for (size_t k = 0; k < i && first; ++k) first = entries[k].category != category;
    if (!first) continue;
    const bool open = ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
    for (size_t k = i; k < entries.size(); ++k) {
      DebugEntry& e = entries[k];
      if (e.category != category) continue;
      e.rect = e.decrease = e.increase = {};
      if (!open) continue;
      ImGui::PushID(static_cast<int>(k));
      switch (e.kind) {
        case DebugEntry::Kind::Bool: {
          bool value = e.getBool();
          if (ImGui::Checkbox(e.name.c_str(), &value)) Guarded(e, [&] { e.setBool(value); });
          e.rect = ItemRect();
          break;
        }
        case DebugEntry::Kind::Int: {
          int value = e.getInt();
          const int before = value;
          // The name in a column on the left, the control beside it: one row per entry.
          ImGui::AlignTextToFramePadding();
          ImGui::TextUnformatted(e.name.c_str());
          ImGui::SameLine(std::max(fontSize_ * 7, ImGui::GetCursorPosX()));
          if (e.min != INT_MIN || e.max != INT_MAX) {
            // A range: a slider to drag, with a step either side for exact values by touch.
            const float button = ImGui::GetFrameHeight() * 1.4f;
            if (ImGui::Button("-", ImVec2(button, 0)) && value > e.min) --value;
            e.decrease = ItemRect();
            ImGui::SameLine();
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - button - style.ItemSpacing.x);
            ImGui::SliderInt("##value", &value, e.min, e.max, "%d", ImGuiSliderFlags_AlwaysClamp);
            e.rect = ItemRect();
            ImGui::SameLine();
            if (ImGui::Button("+", ImVec2(button, 0)) && value < e.max) ++value;
            e.increase = ItemRect();
          } else {
            ImGui::SetNextItemWidth(-FLT_MIN);
            ImGui::InputInt("##value", &value, 1, 100);
            e.rect = ItemRect();
          }
          if (value != before) Guarded(e, [&] { e.setInt(value); });
          break;
        }
        case DebugEntry::Kind::Operation:
          if (ImGui::Button(e.name.c_str(), ImVec2(-FLT_MIN, 0))) Guarded(e, [&] { e.invoke(); });
          e.rect = ItemRect();
          break;
      }
      ImGui::PopID();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing (render phase, after the interface)

void DebugPanel::Draw() {
  if (!visible_ || !frameBuilt_ || !backendsReady_) return;
  ContextScope scope(context_);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// ---------------------------------------------------------------------------------------------
// Keys

bool DebugPanel::OnSdlEvent(const SDL_Event& event) {
  if (!visible_ || !backendsReady_) return false;
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP && event.type != SDL_TEXTINPUT) return false;
  ContextScope scope(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
  // A release always goes on too, or a key held when typing began would stay held for the game.
  return event.type != SDL_KEYUP && ImGui::GetIO().WantTextInput;
}

}  // namespace engine
