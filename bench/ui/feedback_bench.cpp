// The game's interface feedback per frame, next to the same frame without it: reactions popping
// (a picture and a word drawn at random, the pop clip of the game's content playing) and the
// virtual joystick held and circled by the pointer, driving a body through the physics steps.
// Each frame also builds the interface's draw list. Reports heap allocations per frame after
// warm-up, which should be zero.
//
//   feedback_frame/0  the interface alone: a canvas with a label
//   feedback_frame/1  plus a reaction every half second (insisting through the cooldown)
//   feedback_frame/2  plus the joystick dragged in circles and the body it pushes
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/support/AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/Game.h"
#include "game/ui/EmojiFeedback.h"
#include "game/ui/VirtualJoystick.h"
#include "tests/support/GameContent.h"

using namespace engine::ui;
using engine::SceneObject;
using engine::Vector2;

namespace {

// The RectTransform goes on first, so callers can add a graphic to the returned object or fetch
// the transform again, as AddJoystick does to stretch its touch area.
SceneObject* Element(engine::Engine& e, const char* name, SceneObject* parent, Vector2 size, Vector2 at = {0, 0}) {
  SceneObject* o = e.CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(at);
  return o;
}

// Loads the reaction's content before building the object, because the animator controller is
// looked up by name among the loaded assets.
EmojiFeedback* AddReactions(engine::Engine& e, SceneObject* canvas) {
  const auto loaded = engine::Content::LoadFiles(e, e.Get<engine::TypeRegistry>(),
                                                 testing_support::GameContentFiles({"assets/ui/Emoji.json"}));
  // Printed directly because BM_FeedbackFrame has turned off the log's echo to stderr. Set-up then
  // carries on with whatever assets there are.
  if (!loaded) std::fprintf(stderr, "%s\n", loaded.error().ToString().c_str());
  e.assets().EnableAll();
  SceneObject* o = Element(e, "Emoji", canvas, {640, 440}, {0, 500});
  // Kept inactive while components are added and fields filled, so that activation at the end
  // finds the picture, the word and the four lists in place.
  o->SetActive(false);
  o->AddComponent<CanvasGroup>();
  o->AddComponent<engine::Animator>()->controller = e.assets().Find<engine::AnimatorController>("EmojiReaction");
  auto* emoji = o->AddComponent<EmojiFeedback>();
  auto* picture = Element(e, "Smiley", o, {270, 270}, {0, 80})->AddComponent<Image>();
  auto* word = Element(e, "Word", o, {520, 140}, {0, -150})->AddComponent<Text>();
  emoji->smileyIMG = picture;
  emoji->textEmoji = word;
  emoji->goodSmileys = {"FaceHappy", "FaceGrin", "FaceLaugh"};
  emoji->badSmileys = {"FaceSad", "FaceShocked"};
  emoji->goodTexts = {"Nice!", "Boom!", "Great!", "Awesome!"};
  emoji->badTexts = {"Oops!", "Ouch!", "Too bad!"};
  o->SetActive(true);
  return emoji;
}

// Builds both ends of the control: CustomJoystick and JoystickController are given the same
// JoystickRef, the one link made here between the stick and the body. Returns the body so that its
// speed can be reported.
engine::Rigidbody* AddJoystick(engine::Engine& e, SceneObject* canvas) {
  auto* ref = e.assets().Create<JoystickRef>("Joystick");
  SceneObject* camera = e.CreateObject("Camera");
  camera->SetTag("MainCamera");
  camera->transform().SetEulerAngles({40, 30, 0});
  camera->AddComponent<engine::Camera>();

  // Inactive until the stick has its ref, background and handle, as with the reaction object.
  SceneObject* area = Element(e, "Touch", canvas, {0, 0});
  area->SetActive(false);
  area->GetComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::Stretch);
  area->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
  area->AddComponent<Image>()->color = engine::Color::Clear();
  SceneObject* background = Element(e, "Background", area, {360, 360});
  background->AddComponent<Image>()->sprite = "Circle";
  SceneObject* handle = Element(e, "Handle", background, {160, 160});
  handle->AddComponent<Image>()->sprite = "Circle";
  auto* stick = area->AddComponent<CustomJoystick>();
  stick->joysticRef = ref;
  stick->background = background->GetComponent<RectTransform>();
  stick->handle = handle->GetComponent<RectTransform>();
  stick->activated = true;
  area->SetActive(true);

  // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, and the body, placed at y
  // = 1, begins above it.
  SceneObject* ground = e.CreateObject("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
  SceneObject* body = e.CreateObject("Body");
  body->SetActive(false);
  body->transform().SetPosition({0, 1, 0});
  auto* rb = body->AddComponent<engine::Rigidbody>();
  rb->SetDrag(4);
  body->AddComponent<engine::CapsuleCollider>();
  auto* controller = body->AddComponent<JoystickController>();
  controller->joystickRef = ref;
  controller->speed = 40;
  body->SetActive(true);
  return rb;
}

// Levels add up: 2 also has the reactions of 1. A null emoji or body marks a part that this level
// leaves out.
void BM_FeedbackFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  engine::Log::SetEchoToStderr(false);
  auto input = std::make_unique<engine::ScriptedInput>(1080, 1920);
  // Taken before the input is moved into the engine, and usable only while the engine keeps it
  // alive.
  engine::ScriptedInput* pointer = input.get();
  const auto running = engine::CreateEngine({.input = std::move(input)});
  engine::Engine& e = *running;
  // The game's types are registered before AddReactions runs, since its content is loaded through
  // this registry.
  InstallGame(e);
  RegisterGameTypes(e.Get<engine::TypeRegistry>());
  e.SetBuildList({{"Bench", nullptr}});
  e.LoadScene(0);

  SceneObject* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Element(e, "Title", canvas, {900, 120}, {0, 800})->AddComponent<Text>()->SetText("Feedback");
  EmojiFeedback* emoji = level >= 1 ? AddReactions(e, canvas) : nullptr;
  engine::Rigidbody* body = level >= 2 ? AddJoystick(e, canvas) : nullptr;

  DrawList draw;
  const Vector2 centre{540, 500};
  // Pressed once and not released, so the stick stays held through warm-up and measurement.
  if (level >= 2) pointer->Press(centre);
  int frame = 0;
  auto tick = [&] {
    ++frame;
    // The first argument alternates: false at frame 30, true at 60, false at 90.
    if (emoji && frame % 30 == 0) emoji->Triggered(frame % 60 == 0, true);
    if (level >= 2) {
      const float a = static_cast<float>(frame) * 0.05f;
      // At 0.05 radians a frame a circle takes about 126 frames, some two seconds. The move
      // precedes the tick so that the same frame can react to it.
      pointer->MoveTo(centre + 120.f * Vector2(std::cos(a), std::sin(a)));
    }
    e.Tick(1.f / 60);
    BuildDrawList(e, draw);
    benchmark::DoNotOptimize(draw.items.data());
  };
  // 240 frames give eight triggers, four with each first argument, and nearly two circles of the
  // stick. The frame count runs on into the measured loop, so the rhythm is unbroken.
  for (int i = 0; i < 240; ++i) tick();  // warm up: caches, capacities, every word and picture seen

  bench_support::AllocationScope scope;
  for (auto _ : state) tick();
  // Read before the other counters are added, as a new entry in the counter map can itself
  // allocate.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(scope.Made().count) / static_cast<double>(state.iterations()));
  state.counters["items"] = static_cast<double>(draw.items.size());
  if (body) state.counters["body_speed"] = glm::length(body->velocity());  // the stick does push it
}
BENCHMARK(BM_FeedbackFrame)->Name("feedback_frame")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
