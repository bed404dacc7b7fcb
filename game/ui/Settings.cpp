/*
 * Stored choices and fixed settings are pushed into the engine's services when these components
 * are created. SettingsPanel then keeps the service, the stored value and the tint in step on each
 * toggle. FpsDisplay measures frames by itself, and Reset clears the store and reloads the scene,
 * so that creation runs again on the defaults.
 */
#include "game/ui/Settings.h"

#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/services/Haptics.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphic.h"

// ---------------------------------------------------------------------------------------------
// SettingsManager

void SettingsManager::ApplyFrameRate(const SettingsData& data, engine::Engine& engine) {
  // With a limit of 0.05, a frame that took 0.1 seconds advances the game by 0.05, which is half
  // speed.
  if (data.longestFrame > 0) engine.time().maximumDeltaTime = data.longestFrame;
  // A reference, so the assignments below change the engine's own value.
  int& target = engine.time().targetFrameRate;
  if (data.customFrameRate) {
    target = data.customFPS;
    return;
  }
  switch (data.targetFrameRate) {
    case SettingsData::TARGET_FPS::_60: target = 60; break;
    case SettingsData::TARGET_FPS::_30: target = 30; break;
    default: break;
  }
}

void SettingsManager::OnCreate() {
  engine::SettingsStore& store = engine().Get<engine::SettingsStore>();
  // The key has to be looked up before it is written, or no start would count as the first.
  firstStart = !store.HasKey(kFirstStartKey);
  if (firstStart) store.SetInt(kFirstStartKey, 1);
  if (settingsData) ApplyFrameRate(*settingsData, engine());
}

// ---------------------------------------------------------------------------------------------
// SettingsPanel

void SettingsPanel::OnCreate() {
  GetPrefs();
  if (engine::SceneObject* button = debugConsoleButton.get())
    button->SetActive(settingsData && settingsData->debugMode);
}

void SettingsPanel::Tint(engine::ui::Image* image, bool on) const {
  if (image) image->SetColor(on ? onColor : offColor);
}

void SettingsPanel::GetPrefs() {
  engine::SettingsStore& store = engine().Get<engine::SettingsStore>();
  if (store.HasKey(kHapticKey)) {
    hapticValue = store.GetInt(kHapticKey);
  } else {
    hapticValue = 1;
    store.SetInt(kHapticKey, 1);
  }
  engine().Get<engine::Haptics>().SetEnabled(hapticValue == 1);
  Tint(hapticImage.get(), hapticValue == 1);

  if (store.HasKey(kSoundKey)) {
    sound = store.GetInt(kSoundKey);
  } else {
    sound = 1;
    store.SetInt(kSoundKey, 1);
  }
  soundMute = sound != 1;
  engine().Get<engine::Audio>().SetMasterVolume(soundMute ? 0.f : 1.f);
  Tint(soundImage.get(), soundMute);  // onColor marks the mute
}

void SettingsPanel::TOGGLE_HAPTIC() {
  engine::Haptics& haptics = engine().Get<engine::Haptics>();
  haptics.SetEnabled(!haptics.enabled());
  // Read back from the service instead of assumed, so the stored value matches what the service
  // reports.
  hapticValue = haptics.enabled() ? 1 : 0;
  engine().Get<engine::SettingsStore>().SetInt(kHapticKey, hapticValue);
  Tint(hapticImage.get(), haptics.enabled());
}

void SettingsPanel::TOGGLE_SOUND() {
  soundMute = !soundMute;
  sound = soundMute ? 0 : 1;
  engine().Get<engine::Audio>().SetMasterVolume(soundMute ? 0.f : 1.f);
  engine().Get<engine::SettingsStore>().SetInt(kSoundKey, sound);
  Tint(soundImage.get(), soundMute);
}

// ---------------------------------------------------------------------------------------------
// FpsDisplay

void FpsDisplay::OnCreate() {
  _label.Reset(gameObject().GetComponent<engine::ui::Text>());
  // An object hidden here stays hidden even if showFPS is turned on later, as this is the one
  // place that reads it.
  gameObject().SetActive(gameSettingV && gameSettingV->showFPS);
}

std::string FpsDisplay::Readout(float frameSeconds) {
  // Guards the division below; 0.02 seconds reads "50 FPS  20.0 ms".
  if (frameSeconds <= 0) return "-- FPS";
  return fmt::format("{:.0f} FPS  {:.1f} ms", 1 / frameSeconds, frameSeconds * 1000);
}

void FpsDisplay::OnUpdate() {
  // Real time: the readout shows what the player sees, whatever the time scale.
  const float dt = engine().time().unscaledDeltaTime;
  if (dt <= 0) return;
  // The first frame seeds the average, which would otherwise climb slowly from 0. After that, an
  // average of 0.02 and a frame of 0.03 give 0.021.
  _smoothed = _smoothed > 0 ? _smoothed + (dt - _smoothed) * kSmoothing : dt;
  _sinceRefresh += dt;
  if (_sinceRefresh < kRefreshSeconds) return;
  // The excess is dropped, so frames of 0.1 seconds refresh the text every 0.3 seconds, not every
  // 0.25.
  _sinceRefresh = 0;
  if (engine::ui::Text* label = _label.get()) label->SetText(Readout(_smoothed));
}

// ---------------------------------------------------------------------------------------------
// Reset

void Reset::RESET_SETTINGS_STORE() {
  // The wipe comes before the reload, so that a SettingsManager or SettingsPanel in the reloaded
  // scene finds no keys and writes its defaults.
  engine().Get<engine::SettingsStore>().DeleteAll();
  RELOAD();
}

void Reset::RELOAD() { engine().ReloadActiveScene(); }
