#pragma once
// The whole game in one process, from the source tree's content folder, headless, with the
// autopilot ready to play through the scripted pointer, sounds decoded (and mixed silently), a
// store of the test's choosing (none: one in memory) and, when asked, the local ad network.
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/Game.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"

namespace testing_support {

struct WholeGame {
  engine::ScriptedInput* pointer = nullptr;  // before the engine, which fills it in
  std::unique_ptr<engine::Engine> running;
  engine::Engine& engine;
  std::unique_ptr<Autopilot> autopilot;
  std::FILE* out = std::tmpfile();

  static std::unique_ptr<engine::Engine> Create(engine::ScriptedInput*& pointer,
                                                std::unique_ptr<engine::SettingsStore> store,
                                                std::optional<engine::LocalAdSettings> ads) {
    auto input = std::make_unique<engine::ScriptedInput>(540, 960);
    pointer = input.get();
    engine::EngineDef def{.input = std::move(input), .store = std::move(store), .seed = 1};
    if (ads) def.ads = [s = *ads](engine::Engine& e) { return std::make_unique<engine::LocalAdNetwork>(e, s); };
    return engine::CreateEngine(std::move(def));
  }
  // `ads`: the local ad network behind the game's facade (none: no ads).
  explicit WholeGame(std::unique_ptr<engine::SettingsStore> store = nullptr,
                     std::optional<engine::LocalAdSettings> ads = std::nullopt)
      : running(Create(pointer, std::move(store), ads)), engine(*running) {
    Start();
  }
  void Start() {
    InstallGame(engine);
    auto& types = engine.Get<engine::TypeRegistry>();
    RegisterGameTypes(types);
    auto content = engine::Content::Load(engine, types, THRONG_SOURCE_DIR "/content");
    EXPECT_TRUE(content) << content.error().ToString();
    engine.Get<engine::Audio>().SetSoundFolder(THRONG_SOURCE_DIR "/content");
    engine.assets().EnableAll();
    engine.LoadScene(content ? content->startScene() : 0);
    if (pointer) autopilot = std::make_unique<Autopilot>(engine, *pointer, out);
  }
  // The game on an engine of the test's own definition (input source, seed, store); the
  // autopilot plays through `finger` when one is given.
  WholeGame(engine::EngineDef def, engine::ScriptedInput* finger)
      : pointer(finger), running(engine::CreateEngine(std::move(def))), engine(*running) {
    Start();
  }
  ~WholeGame() {
    autopilot.reset();  // it may still print a level's line
    std::fclose(out);
  }
  WholeGame(const WholeGame&) = delete;
  WholeGame& operator=(const WholeGame&) = delete;

  // A frame with the autopilot playing.
  void Frame() {
    autopilot->BeforeFrame();
    engine.Tick(1.f / 60);
  }
  // A frame without it.
  void Idle(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Tick(1.f / 60);
  }
  // Taps the middle of an interface element, as a finger would: down one frame, up the next.
  // False when the element is not there or not shown.
  bool Tap(std::string_view path) {
    engine::SceneObject* o = engine.activeScene().Find(path);
    auto* rect = o && o->activeInHierarchy() ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rect) return false;
    pointer->Press(rect->screenRect().center());
    Idle();
    pointer->Release();
    Idle();
    return true;
  }
  Crowd* crowd() { return engine.assets().Find<CrowdReference>("PlayerCrowd")->crowd.get(); }
};

}  // namespace testing_support
