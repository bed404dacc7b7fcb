// Text bindings: the general float format, stored-value labels (types, plusOne, absent keys,
// refreshing), and the text helper's formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/ui/TextBindings.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using Vorlance::Scripts::UI_Scripts::LinkTextWithStoredValue;

TEST(GeneralFloatFormat, SevenDigitsAndExponentsOutsideTheUsualRange) {
  const float inf = std::numeric_limits<float>::infinity();
  // Both edges of the plain range are listed from either side: 9999999 stays plain and 1e7 takes
  // an exponent, 0.0001 stays plain and 1e-5 takes one. 12345678 has eight digits, so it is
  // rounded to seven, 1.234568E+07.
  const std::pair<float, const char*> cases[] = {
      {0, "0"},           {3.5f, "3.5"},       {-2.25f, "-2.25"},         {0.1f, "0.1"},
      {1.f / 3, "0.3333333"}, {100, "100"},    {1234567, "1234567"},      {9999999, "9999999"},
      {1e7f, "1E+07"},    {12345678, "1.234568E+07"}, {0.0001f, "0.0001"}, {1e-5f, "1E-05"},
      {-1.5e-5f, "-1.5E-05"}, {3.4e38f, "3.4E+38"}, {inf, "Infinity"},   {-inf, "-Infinity"},
      {std::nanf(""), "NaN"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(FormatGeneralFloat(value), text) << text;
}

namespace {

struct LabelWorld : UiWorld {
  SceneObject* object = nullptr;
  Text* label = nullptr;
  LinkTextWithStoredValue* link = nullptr;

  // Leaves the object inactive, so a test can still change the link or the store; the first
  // SetActive(true) then shows the text. One call per world, as a second would replace the
  // pointers kept here.
  LinkTextWithStoredValue* Link(LinkTextWithStoredValue::Type type, const std::string& key, bool plusOne = false) {
    object = Create("Label", canvasObject);
    object->SetActive(false);
    object->AddComponent<RectTransform>();
    label = object->AddComponent<Text>();
    // A marker: if it is still there after enabling, the link wrote nothing.
    label->SetText("authored");
    link = object->AddComponent<LinkTextWithStoredValue>();
    link->type = type;
    link->storedValueName = key;
    link->before = "Level ";
    link->after = "!";
    link->plusOne = plusOne;
    return link;
  }
  engine::SettingsStore& store() { return engine().Get<engine::SettingsStore>(); }
};

}  // namespace

TEST(LinkTextWithStoredValue, ShowsTheStoredValueBetweenPrefixAndSuffix) {
  using T = LinkTextWithStoredValue::Type;
  // The store step is a plain function pointer, so its lambda cannot capture; one with an empty
  // body leaves the key absent.
  struct Case {
    T type;
    bool plusOne;
    void (*store)(engine::SettingsStore&);
    const char* shown;
  };
  // An absent number counts as 0, so plusOne shows 1. It applies to Int alone: 4 becomes 5 but 2.5
  // stays 2.5. At the largest int the sum wraps round to the smallest.
  const Case cases[] = {
      {T::Int, true, [](engine::SettingsStore& s) { s.SetInt("k", 4); }, "Level 5!"},
      {T::Int, true, [](engine::SettingsStore&) {}, "Level 1!"},
      {T::Int, false, [](engine::SettingsStore&) {}, "Level 0!"},
      {T::Int, false, [](engine::SettingsStore& s) { s.SetInt("k", -3); }, "Level -3!"},
      {T::Int, true, [](engine::SettingsStore& s) { s.SetInt("k", std::numeric_limits<int>::max()); }, "Level -2147483648!"},
      {T::Float, true, [](engine::SettingsStore& s) { s.SetFloat("k", 2.5f); }, "Level 2.5!"},
      {T::Float, false, [](engine::SettingsStore& s) { s.SetFloat("k", 1e7f); }, "Level 1E+07!"},
      {T::Float, false, [](engine::SettingsStore&) {}, "Level 0!"},
      {T::String, false, [](engine::SettingsStore& s) { s.SetString("k", "Gold"); }, "Level Gold!"},
      {T::String, false, [](engine::SettingsStore&) {}, "Level !"},
      {T::String, false, [](engine::SettingsStore& s) { s.SetInt("k", 7); }, "Level !"},  // another type: absent
  };
  for (const Case& c : cases) {
    LabelWorld w;
    // The value goes in before the object is switched on, since no frame is run here and the label
    // is read straight after enabling.
    c.store(w.store());
    w.Link(c.type, "k", c.plusOne);
    w.object->SetActive(true);
    EXPECT_EQ(w.label->text(), c.shown);
  }
}

TEST(LinkTextWithStoredValue, FollowsItsKeyEveryFrameOnlyWhenAsked) {
  for (bool every : {false, true}) {
    LabelWorld w;
    w.store().SetInt("CurrentLevelID", 2);
    w.Link(LinkTextWithStoredValue::Type::Int, "CurrentLevelID", true)->updateInUpdate = every;
    w.object->SetActive(true);
    EXPECT_EQ(w.label->text(), "Level 3!");
    w.store().SetInt("CurrentLevelID", 3);
    // One frame with the store now at 3: the link that updates shows 3 + 1, the other keeps the
    // text from its enabling.
    w.Step();
    EXPECT_EQ(w.label->text(), every ? "Level 4!" : "Level 3!") << every;
    w.link->SetEnabled(false);
    w.link->SetEnabled(true);
    EXPECT_EQ(w.label->text(), "Level 4!") << "enabling refreshes it";
  }
}

TEST(LinkTextWithStoredValue, UnknownTypeLeavesTheLabel) {
  LabelWorld w;
  // 7 matches none of the types used above, and then not even the prefix and suffix are written.
  w.Link(static_cast<LinkTextWithStoredValue::Type>(7), "k");
  w.object->SetActive(true);
  EXPECT_EQ(w.label->text(), "authored");
}

TEST(TextHelper, PlacesTheValueInItsFormat) {
  UiWorld w;
  SceneObject* o = w.Create("Label", w.canvasObject);
  auto* label = o->AddComponent<Text>();
  auto* helper = o->AddComponent<TextHelper>();
  helper->format = "x{0} coins";
  helper->SetText(3);
  EXPECT_EQ(label->text(), "x3 coins");
  helper->SetText(0.5f);
  EXPECT_EQ(label->text(), "x0.5 coins");
  // The string is spelled out because a bare literal converts to bool sooner than to std::string.
  helper->SetText(std::string("many"));
  EXPECT_EQ(label->text(), "xmany coins");
  helper->SetText(true);
  EXPECT_EQ(label->text(), "xTrue coins");
  // Width 4 pads 42 with two spaces on the left, and doubled braces come out as single ones.
  helper->format = "{0:>4}|{{}}";
  helper->SetText(42);
  EXPECT_EQ(label->text(), "  42|{}");
  // A bare {0} takes the general float format, while a field with its own spec follows that spec,
  // even for the same value.
  helper->format = "{0} / {0:.2f}";
  helper->SetText(1e7f);
  EXPECT_EQ(label->text(), "1E+07 / 10000000.00");
}

TEST(TextHelper, BadFormatLogsAndKeepsTheText) {
  UiWorld w;
  SceneObject* o = w.Create("Label", w.canvasObject);
  auto* label = o->AddComponent<Text>();
  label->SetText("kept");
  auto* helper = o->AddComponent<TextHelper>();
  // In turn: an index past the one argument, a field never closed, and a type letter an int does
  // not have.
  for (const char* bad : {"{1}", "{0", "{0:q}"}) {
    engine::LogCapture log;
    helper->format = bad;
    helper->SetText(5);
    EXPECT_EQ(label->text(), "kept") << bad;
    ASSERT_EQ(log.Errors().size(), 1u) << bad;
    EXPECT_NE(log.Errors()[0].find("TextHelper on \"Label\""), std::string::npos) << log.Errors()[0];
  }
}
