// The SDL source, fed synthetic events: pixels from mouse and normalized finger coordinates with
// y turned to run up from the bottom, the first finger or the left button as the one pointer (the
// copies SDL makes between mouse and touch not counted twice), presses and releases between two
// frames kept as edges, and a tap shorter than a frame clicking a button through the interface.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/input/InputConfiguration.h"
#include "engine/input/SdlInput.h"
#include "tests/support/TestWorld.h"
#include "tests/engine/input/InputFixture.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Vector2;
using input_test::Edges;
using Frames = std::vector<std::string>;
using Events = std::vector<SDL_Event>;

namespace {

constexpr SDL_TouchID kScreen = 7;

SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x, e.button.y = y;
  return e;
}
SDL_Event Down(int x = 10, int y = 10) { return Button(SDL_MOUSEBUTTONDOWN, x, y); }
SDL_Event Up(int x = 10, int y = 10) { return Button(SDL_MOUSEBUTTONUP, x, y); }
SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x, e.motion.y = y;
  return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x = 0.5f, float y = 0.5f, SDL_TouchID touch = kScreen) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x, e.tfinger.y = y;
  return e;
}
SDL_Event Key(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

void Push(const Events& events) {
  for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// SDL's event queue alone, no video: the source reads the 540x960 screen of the snapshot.
class SdlInputTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
};

// An engine's input reading SDL, from an empty queue.
struct SdlPointer {
  SdlPointer() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    input.SetSource(std::make_unique<engine::SdlInput>(nullptr));
  }
  void Frame(const Events& events) {
    Push(events);
    input.Poll();
  }
  engine::Input input;
};

}  // namespace

TEST_F(SdlInputTest, PositionsArePixelsWithYUpFromTheBottom) {
  struct Case {
    const char* what;
    Events events;
    Vector2 expected;
  };
  const Case cases[] = {
      {"mouse at the top-left corner", {Motion(0, 0)}, {0, 960}},
      {"mouse near the bottom", {Motion(100, 900)}, {100, 60}},
      {"mouse press", {Down(30, 40)}, {30, 920}},
      {"finger, normalized", {Finger(SDL_FINGERDOWN, 1, 0.25f, 0.1f)}, {135, 864}},
      {"finger at the bottom-right corner", {Finger(SDL_FINGERDOWN, 1, 1, 1)}, {540, 0}},
      {"the first finger's moves", {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERMOTION, 1, 0.1f, 0.9f)}, {54, 96}},
      {"a second finger's moves are not followed",
       {Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f)},
       {270, 480}},
      {"the mouse copy of a finger is not followed",
       {Finger(SDL_FINGERDOWN, 1), Motion(5, 5, SDL_TOUCH_MOUSEID)}, {270, 480}},
  };
  for (const Case& c : cases) {
    SdlPointer p;
    p.Frame(c.events);
    EXPECT_NEAR(p.input.pointerPosition().x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(p.input.pointerPosition().y, c.expected.y, 1e-3f) << c.what;
  }
}

TEST_F(SdlInputTest, OnePrimaryPointerWithEdgesForEveryPressAndRelease) {
  struct Case {
    const char* what;
    std::vector<Events> frames;
    Frames edges;
  };
  const Case cases[] = {
      {"a mouse tap within one frame", {{Down(), Up()}, {}}, {"down up", ""}},
      {"a finger tap within one frame",
       {{Finger(SDL_FINGERDOWN, 1), Finger(SDL_FINGERUP, 1)}, {}}, {"down up", ""}},
      {"release and press again within one frame: the press comes next frame",
       {{Down()}, {Up(), Down()}, {}, {Up()}}, {"down held", "up", "down held", "up"}},
      {"a tap then a press within one frame", {{Down(), Up(), Down()}, {}}, {"down up", "down held"}},
      {"the right button is not the pointer",
       {{Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)}}, {""}},
      {"a second finger neither presses nor holds",
       {{Finger(SDL_FINGERDOWN, 1)}, {Finger(SDL_FINGERDOWN, 2), Finger(SDL_FINGERUP, 1)}, {Finger(SDL_FINGERUP, 2)}},
       {"down held", "up", ""}},
      {"the mouse copy of a finger does not count twice",
       {{Finger(SDL_FINGERDOWN, 1), Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
        {Finger(SDL_FINGERUP, 1)}},
       {"down held", "up"}},
      {"the touch copy of the mouse does not count twice",
       {{Down(), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)}, {Up()}}, {"down held", "up"}},
      {"mouse and finger together are one pointer",
       {{Down()}, {Finger(SDL_FINGERDOWN, 1)}, {Up()}, {Finger(SDL_FINGERUP, 1)}},
       {"down held", "held", "held", "up"}},
  };
  for (const Case& c : cases) {
    SdlPointer p;
    Frames seen;
    for (const Events& f : c.frames) {
      p.Frame(f);
      seen.push_back(Edges(p.input));
    }
    EXPECT_EQ(seen, c.edges) << c.what;
  }
}

TEST_F(SdlInputTest, EventsAfterAWaitingPressWaitWithIt) {
  SdlPointer p;
  p.Frame({Down(10, 10)});
  p.Frame({Up(20, 20), Down(30, 30), Key(SDL_KEYDOWN, SDLK_SPACE)});
  EXPECT_EQ(Edges(p.input), "up");
  EXPECT_EQ(p.input.pointerPosition(), Vector2(20, 940));
  EXPECT_FALSE(p.input.GetButton("Jump"));
  p.Frame({});
  EXPECT_EQ(Edges(p.input), "down held");
  EXPECT_EQ(p.input.pointerPosition(), Vector2(30, 930));
  EXPECT_TRUE(p.input.GetButtonDown("Jump"));
}

// The player's path: SDL events through the engine's input to the interface's pointer router.
TEST_F(SdlInputTest, ATapShorterThanAFrameClicksAButton) {
  using ui_test::UiWorld;
  UiWorld w;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  w.engine().input().SetSource(std::make_unique<engine::SdlInput>(nullptr));
  // 100x100 px, its centre 150 px above the screen's: 330 px from the top in SDL's terms.
  w.Probe(w.Box("button", {0, 300}, {200, 200}));
  w.Step();
  Push({Down(270, 630), Up(270, 630)});  // mirrored: where the button would be with y unturned
  w.Step();
  EXPECT_TRUE(w.rec.entries().empty());
  Push({Down(270, 330), Up(270, 330)});
  w.Step();
  EXPECT_EQ(w.rec.entries(), (Frames{"button enter", "button down", "button up", "button click", "button exit"}));
  EXPECT_FALSE(w.engine().input().GetPointer());
}

// The content's configuration replaces the built-in keys: "Fire1" on a key and a mouse button
// stays held while either is, and a key it leaves out no longer presses anything.
TEST_F(SdlInputTest, TheConfigurationsKeysAndMouseButtonsPressTheVirtualButtons) {
  SdlPointer p;
  auto source = std::make_unique<engine::SdlInput>(nullptr);
  engine::InputConfiguration config;
  config.buttons = {{"Fire1", {"Left Shift"}, {"Right"}}, {"Fire2", {"X"}, {"Middle"}}};
  source->SetConfiguration(config);
  p.input.SetSource(std::move(source));

  p.Frame({Key(SDL_KEYDOWN, SDLK_LCTRL), Key(SDL_KEYDOWN, SDLK_SPACE)});
  EXPECT_FALSE(p.input.GetButton("Fire1")) << "left Ctrl is not Fire1 any more";
  EXPECT_FALSE(p.input.GetButton("Jump")) << "nor is Space bound to anything";
  p.Frame({Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)});
  EXPECT_TRUE(p.input.GetButtonDown("Fire1"));
  EXPECT_EQ(Edges(p.input), "") << "the right button is not the pointer";
  p.Frame({Key(SDL_KEYDOWN, SDLK_LSHIFT), Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)});
  EXPECT_TRUE(p.input.GetButton("Fire1")) << "the key still holds it";
  EXPECT_FALSE(p.input.GetButtonDown("Fire1"));
  p.Frame({Key(SDL_KEYUP, SDLK_LSHIFT), Key(SDL_KEYDOWN, SDLK_x)});
  EXPECT_FALSE(p.input.GetButton("Fire1"));
  EXPECT_TRUE(p.input.GetButtonDown("Fire2"));
  p.Frame({Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_MIDDLE), Key(SDL_KEYUP, SDLK_x)});
  EXPECT_TRUE(p.input.GetButton("Fire2")) << "handed from the key to the mouse button";
}

TEST(InputContent, TheGamesConfigurationLoadsAndMistakesNameFileAndPlace) {
  const auto load = [](const std::string& buttons) {
    testing_support::TestWorld w;
    const std::string text =
        R"({"assets": [{"type": "InputConfiguration", "name": "Input", "buttons": )" + buttons + "}]}";
    auto loaded = engine::Content::LoadFiles(w.engine(), w.engine().Get<engine::TypeRegistry>(),
                                             {{"assets/input/Input.json", text}});
    return loaded ? std::string() : loaded.error().ToString();
  };
  EXPECT_EQ(load(R"([{"name": "Fire1", "keys": ["Left Ctrl", "`"], "mouseButtons": ["Right"]}])"), "");
  struct Case {
    const char* buttons;
    const char* expected;
  };
  const Case cases[] = {
      {R"([{"name": "Fire1", "keys": ["Left Control"]}])",
       R"(assets/input/Input.json: at /assets/0/buttons/0/keys/0: no key named "Left Control")"},
      {R"([{"name": "Fire1", "mouseButtons": ["Left", "Back"]}])",
       R"(at /assets/0/buttons/0/mouseButtons/1: no mouse button named "Back")"},
      {R"([{"name": "Fire1", "keys": ["A"]}, {"name": "Fire1", "keys": ["B"]}])",
       R"(at /assets/0/buttons/1/name: the virtual button "Fire1" is configured twice)"},
      {R"([{"name": "Fire2"}])", R"(at /assets/0/buttons/0: "Fire2" has neither keys nor mouse buttons)"},
      {R"([{"keys": ["A"]}])", "at /assets/0/buttons/0/name: a virtual button needs a name"},
      {R"([{"name": "Fire1", "keys": "A"}])", "at /assets/0/buttons/0/keys"},
  };
  for (const Case& c : cases) {
    const std::string errors = load(c.buttons);
    EXPECT_NE(errors.find(c.expected), std::string::npos) << c.buttons << "\nwanted: " << c.expected << "\ngot: " << errors;
  }
}

// A key pressed and let go between two frames is held for one frame, so its press is seen (Esc
// quits, P pauses, however short the tap); a key held across frames is held until let go.
TEST_F(SdlInputTest, AKeyTapShorterThanAFrameIsHeldForOneFrame) {
  SdlPointer p;
  p.Frame({Key(SDL_KEYDOWN, SDLK_p), Key(SDL_KEYUP, SDLK_p)});
  EXPECT_TRUE(p.input.GetButtonDown("Pause"));
  p.Frame({});
  EXPECT_FALSE(p.input.GetButton("Pause"));
  p.Frame({Key(SDL_KEYDOWN, SDLK_ESCAPE)});
  p.Frame({});
  EXPECT_TRUE(p.input.GetButton("Cancel"));
  p.Frame({Key(SDL_KEYUP, SDLK_ESCAPE)});
  EXPECT_FALSE(p.input.GetButton("Cancel"));
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}
SDL_Event App(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Focused while the window is shown and has the focus, and (on a phone) the app is in front.
TEST_F(SdlInputTest, FocusedOnlyWhileShownFocusedAndInTheForeground) {
  SdlPointer p;
  p.Frame({});
  EXPECT_TRUE(p.input.focused());
  const std::pair<Events, bool> steps[] = {
      {{Window(SDL_WINDOWEVENT_FOCUS_LOST)}, false},
      {{Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, true},
      {{Window(SDL_WINDOWEVENT_MINIMIZED)}, false},
      {{Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false},  // still minimized
      {{Window(SDL_WINDOWEVENT_RESTORED)}, true},
      {{Window(SDL_WINDOWEVENT_HIDDEN)}, false},
      {{Window(SDL_WINDOWEVENT_SHOWN)}, true},
      {{App(SDL_APP_WILLENTERBACKGROUND), App(SDL_APP_DIDENTERBACKGROUND)}, false},
      {{App(SDL_APP_WILLENTERFOREGROUND)}, false},
      {{App(SDL_APP_DIDENTERFOREGROUND)}, true},
  };
  for (const auto& [events, focused] : steps) {
    p.Frame(events);
    EXPECT_EQ(p.input.focused(), focused) << "after event " << static_cast<int>(events[0].window.event) << " / "
                                          << events[0].type;
  }
}
