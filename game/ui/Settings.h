#pragma once
// Settings: the build's fixed settings (SettingsData), the first-start mark and the frame-rate
// target (SettingsManager), the player's haptics and sound choices and their buttons
// (SettingsPanel), the frame-rate readout (FpsDisplay), and the developer's wipe-and-reload
// buttons (Reset). The panel's toggles and Reset's operations are called by buttons' wired events.
//
// Settings-store keys: "haptic" and "sound" (1 on / audible, any other value off / muted; written
// as 1 when absent), "FirstStart" (present after the first start).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class SettingsData : public engine::DataAsset {
 public:
  enum class TARGET_FPS { _30 = 0, _60 = 1 };

  bool customFrameRate = false;  // use customFPS in place of the targetFrameRate choice
  TARGET_FPS targetFrameRate = TARGET_FPS::_60;
  int customFPS = 30;
  bool debugMode = false;  // show the debug console button on the settings screen
  bool showFPS = false;    // show the frame-rate readout
  bool displayDollarSymbol = false;
  // The most game time one frame may take, in seconds (0: the engine's own). The crowd moves a
  // frame's worth at once and a gate's trigger is thin, so a long frame (a hitch, a slow
  // device) would carry it past a gate; below this rate the game slows down instead.
  float longestFrame = 0;
};

// Marks the first start and applies the frame-rate rule and the longest frame, at creation
// (before the first frame).
class SettingsManager : public engine::Component {
 public:
  static constexpr const char* kFirstStartKey = "FirstStart";

  SettingsData* settingsData = nullptr;
  bool firstStart = false;  // this run is the app's first start on the device

  void OnCreate();

  // customFPS when customFrameRate, else 30 or 60 by the choice; any other choice leaves the
  // engine's target as it is.
  static void ApplyFrameRate(const SettingsData& data, engine::Engine& engine);
};

// The settings screen's logic: restores, applies, tints and flips the two choices. Each toggle
// leaves the switch, the stored value and the tint paired as GetPrefs pairs them, so a restart
// shows the same state. For sound, onColor marks the mute.
class SettingsPanel : public engine::Component {
 public:
  static constexpr const char* kHapticKey = "haptic";
  static constexpr const char* kSoundKey = "sound";

  SettingsData* settingsData = nullptr;
  engine::Ref<engine::SceneObject> debugConsoleButton;  // optional
  engine::Color offColor = engine::Color::White();
  engine::Color onColor = engine::Color::White();
  engine::Ref<engine::ui::Image> hapticImage;
  engine::Ref<engine::SceneObject> hapticTransform;  // not used by the operations
  engine::Ref<engine::ui::Image> soundImage;
  engine::Ref<engine::SceneObject> soundTransform;  // not used by the operations
  engine::AudioClip* popup = nullptr;               // not used by the operations
  int hapticValue = 0;  // last haptics value read or stored: 1 on, 0 off
  int sound = 0;        // last sound value read or stored: 1 audible, 0 muted
  bool soundMute = false;

  void GetPrefs();
  void TOGGLE_HAPTIC();
  void TOGGLE_SOUND();

  void OnCreate();

 private:
  void Tint(engine::ui::Image* image, bool on) const;
};

// Shows its own object (a frame-rate readout) when showFPS, at creation only. While shown, the
// text on its object reads a smoothed frames per second and frame time, refreshed a few times a
// second.
class FpsDisplay : public engine::Component {
 public:
  static constexpr float kRefreshSeconds = 0.25f;
  static constexpr float kSmoothing = 0.1f;  // weight of each new frame in the running average

  SettingsData* gameSettingV = nullptr;

  void OnCreate();
  void OnUpdate();
  // The smoothed frame time in seconds (0 before the first frame).
  float smoothedFrameTime() const { return _smoothed; }
  static std::string Readout(float frameSeconds);

 private:
  engine::Ref<engine::ui::Text> _label;
  float _smoothed = 0;
  float _sinceRefresh = 0;
};

// The developer's buttons: wipe every stored key and reload, or just reload, the active scene.
class Reset : public engine::Component {
 public:
  void RESET_SETTINGS_STORE();
  void RELOAD();
};
