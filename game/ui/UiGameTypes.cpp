/*
 * Binds the game's interface components, data assets and enums to the string names content uses
 * for them, by handing member pointers to a TypeRegistry. It all happens in one pass through
 * RegisterGameUiTypes, grouped by feature, and nothing is kept here between calls. Each enum
 * entered here comes ahead of the type that uses it. EmojiFeedback alone also carries a check of
 * its decoded values, which reports through the DecodeContext.
 */
#include "game/ui/UiGameTypes.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/ButtonHolding.h"
#include "game/ui/EmojiFeedback.h"
#include "game/ui/LinkTextWithDataBank.h"
#include "game/ui/Panels.h"
#include "game/ui/DragHint.h"
#include "game/ui/SaveWarning.h"
#include "game/ui/Settings.h"
#include "game/ui/TextBindings.h"
#include "game/ui/VirtualJoystick.h"

namespace {
// A reaction picks one element of its picture set and one of its word set: an empty set would
// fail every reaction of its kind.
void CheckEmojiSets(EmojiFeedback& e, engine::DecodeContext& ctx) {
  // Goes through all four sets without stopping at the first empty one, so each gets its own
  // error. The braced list compiles only while the four members share one type; a set of another
  // type would need a separate check. The pairs hold pointers, so no list is copied.
  for (auto [field, list] : {std::pair{"goodSmileys", &e.goodSmileys}, std::pair{"badSmileys", &e.badSmileys},
                             std::pair{"goodTexts", &e.goodTexts}, std::pair{"badTexts", &e.badTexts}})
    if (list->empty()) {
      // Kept in a named local so that it lives until after ctx.Error; an unnamed result would be
      // destroyed before the error is reported.
      auto at = ctx.Push(field);
      ctx.Error(fmt::format("{} is empty; a reaction picks one of its elements, so it needs at least one", field));
    }
}
}  // namespace

// Content is matched against the strings, not the C++ names: a member can be renamed freely while
// its string stays, but a changed string breaks content written with the old one. Self stands for
// LinkTextWithDataBank alone and is used only in the data-bank entries further down.
void RegisterGameUiTypes(engine::TypeRegistry& r) {
  using Self = LinkTextWithDataBank;
  // Panels
  r.Component<UIBehaviour>("UIBehaviour")
      .Method("Open", &UIBehaviour::Open)
      .Method("Close", &UIBehaviour::Close)
      .Abstract();
  // The second template argument names the parent type, so Open and Close, entered on UIBehaviour
  // above, are not repeated here.
  r.Component<UIBehaviourBase, UIBehaviour>("UIBehaviourBase")
      .Method("CloseAtOnce", &UIBehaviourBase::CloseAtOnce)
      .Field("useAnim", &UIBehaviourBase::useAnim)
      .Field("useFade", &UIBehaviourBase::useFade)
      .Field("fadeSpeed", &UIBehaviourBase::fadeSpeed)
      .Field("anim", &UIBehaviourBase::anim)
      .Field("openTrigger", &UIBehaviourBase::openTrigger)
      .Field("closeTrigger", &UIBehaviourBase::closeTrigger)
      .Field("enabledOnAwake", &UIBehaviourBase::enabledOnAwake);
  // Only data is entered: content can set up the movement, but gets no method name to call on it
  // here.
  r.Component<UI_MoveTween>("UI_MoveTween")
      .Field("target", &UI_MoveTween::target)
      .Field("pointA_offset", &UI_MoveTween::pointA_offset)
      .Field("pointB_offset", &UI_MoveTween::pointB_offset)
      .Field("easeType", &UI_MoveTween::easeType)
      .Field("speedBased", &UI_MoveTween::speedBased)
      .Field("duration", &UI_MoveTween::duration)
      .Field("delay", &UI_MoveTween::delay)
      .Field("isLooped", &UI_MoveTween::isLooped);

  // Press-and-hold buttons
  r.Enum<ScaleWay>("ScaleWay", {{"Decrease", ScaleWay::Decrease}, {"Increase", ScaleWay::Increase}});
  // An asset and not a component, so these values stand on their own in content instead of on one
  // object. scaleWay is written with the names entered just above, "Decrease" or "Increase".
  r.Asset<ButtonAnimations>("ButtonAnimations")
      .Field("animStrength", &ButtonAnimations::animStrength)
      .Field("inputAnim", &ButtonAnimations::inputAnim)
      .Field("downAnimDuration", &ButtonAnimations::downAnimDuration)
      .Field("scaleWay", &ButtonAnimations::scaleWay)
      .Field("downEaseType", &ButtonAnimations::downEaseType)
      .Field("upAnimDuration", &ButtonAnimations::upAnimDuration)
      .Field("upEaseType", &ButtonAnimations::upEaseType)
      .Field("loopAnim", &ButtonAnimations::loopAnim)
      .Field("loopCurve", &ButtonAnimations::loopCurve)
      .Field("duration", &ButtonAnimations::duration)
      .Field("interval", &ButtonAnimations::interval);
  // The three events are entered as fields, like plain data, so what they set off is filled in on
  // the button in content.
  r.Component<ButtonHolding>("ButtonHolding")
      .Field("data", &ButtonHolding::data)
      .Field("onDownEvent", &ButtonHolding::onDownEvent)
      .Field("onUpEvent", &ButtonHolding::onUpEvent)
      .Field("onClickEvent", &ButtonHolding::onClickEvent)
      .Field("overrideAnimTarget", &ButtonHolding::overrideAnimTarget)
      .Field("animTarget", &ButtonHolding::animTarget)
      .Field("onScrollRect", &ButtonHolding::onScrollRect)
      .Field("blockRaycastingAfterClick", &ButtonHolding::blockRaycastingAfterClick)
      .Field("blockingDelay", &ButtonHolding::blockingDelay);
  // The one field key here that starts with a capital letter; content has to spell it the same
  // way.
  r.Component<FixScrollRect>("FixScrollRect").Field("MainScroll", &FixScrollRect::MainScroll);

  // Text bindings
  using Vorlance::Scripts::UI_Scripts::LinkTextWithStoredValue;
  // The outer class is part of the name because LinkTextWithDataBank has a Type of its own,
  // entered below; a bare "Type" would stand for both. Content picks a value by its string, so the
  // order of the pairs carries no meaning for it.
  r.Enum<LinkTextWithStoredValue::Type>("LinkTextWithStoredValue.Type", {{"Int", LinkTextWithStoredValue::Type::Int},
                                                                        {"Float", LinkTextWithStoredValue::Type::Float},
                                                                        {"String", LinkTextWithStoredValue::Type::String}});
  // "type" names the component type in content files, so the field goes by "valueType" there.
  r.Component<LinkTextWithStoredValue>("LinkTextWithStoredValue")
      .Field("valueType", &LinkTextWithStoredValue::type)
      .Field("before", &LinkTextWithStoredValue::before)
      .Field("storedValueName", &LinkTextWithStoredValue::storedValueName)
      .Field("after", &LinkTextWithStoredValue::after)
      .Field("updateInUpdate", &LinkTextWithStoredValue::updateInUpdate)
      .Field("plusOne", &LinkTextWithStoredValue::plusOne)
      .Method("UpdateText", &LinkTextWithStoredValue::UpdateText);
  // SetText is overloaded, so its bare address is ambiguous and each cast picks one version. All
  // four go under the same name; an overload added to the class later stays unknown to content
  // until it gets a line here.
  r.Component<TextHelper>("TextHelper")
      .Field("format", &TextHelper::format)
      .Method("SetText", static_cast<void (TextHelper::*)(bool)>(&TextHelper::SetText))
      .Method("SetText", static_cast<void (TextHelper::*)(int)>(&TextHelper::SetText))
      .Method("SetText", static_cast<void (TextHelper::*)(float)>(&TextHelper::SetText))
      .Method("SetText", static_cast<void (TextHelper::*)(const std::string&)>(&TextHelper::SetText));

  // Emoji feedback
  r.Component<EmojiFeedback>("EmojiFeedback")
      .Field("displayDelay", &EmojiFeedback::displayDelay)
      .Field("smileyIMG", &EmojiFeedback::smileyIMG)
      .Field("textEmoji", &EmojiFeedback::textEmoji)
      .Field("goodSmileys", &EmojiFeedback::goodSmileys)
      .Field("badSmileys", &EmojiFeedback::badSmileys)
      .Field("goodTexts", &EmojiFeedback::goodTexts)
      .Field("badTexts", &EmojiFeedback::badTexts)
      .Method("Triggered", static_cast<void (EmojiFeedback::*)(bool)>(&EmojiFeedback::Triggered))
      .Method("TriggeredIgnoringDelay", &EmojiFeedback::TriggeredIgnoringDelay)
      .Validate(CheckEmojiSets);

  // Virtual joystick
  r.Asset<JoystickRef>("JoystickRef").Field("joystick", &JoystickRef::joystick);
  // Builds on the engine's Joystick as its parent type, so only what the game adds is listed. The
  // key is "joysticRef" here but "joystickRef" on JoystickController below; each has to be written
  // as its own type spells it.
  r.Component<CustomJoystick, engine::ui::Joystick>("CustomJoystick")
      .Field("joysticRef", &CustomJoystick::joysticRef)
      .Field("backgroundInactiveColor", &CustomJoystick::backgroundInactiveColor)
      .Field("backgroundActiveColor", &CustomJoystick::backgroundActiveColor)
      .Field("handleInactiveColor", &CustomJoystick::handleInactiveColor)
      .Field("handleActiveColor", &CustomJoystick::handleActiveColor)
      .Field("inactivePos", &CustomJoystick::inactivePos)
      .Field("activated", &CustomJoystick::activated)
      .Method("Show", &CustomJoystick::Show)
      .Method("Hide", &CustomJoystick::Hide)
      .Method("Enable", &CustomJoystick::Enable)
      .Method("Disable", &CustomJoystick::Disable);
  // speed starts at 0 in the class, and with 0 the target velocity stays zero, so the body is
  // neither pushed nor turned until content or code sets a speed.
  r.Component<JoystickController>("JoystickController")
      .Field("joystickRef", &JoystickController::joystickRef)
      .Field("speed", &JoystickController::speed)
      .Field("active", &JoystickController::active)
      .Method("ActiveController", &JoystickController::ActiveController)
      .Method("DeactiveController", &JoystickController::DeactiveController);
  // With rt left empty, the component's OnUpdate does nothing.
  r.Component<CursorFollow>("CursorFollow").Field("rt", &CursorFollow::rt);

  // Text bound to data-bank values
  r.Enum<Self::Type>("LinkTextWithDataBank.Type",
                     {{"Float", Self::Type::Float}, {"Int", Self::Type::Int}, {"String", Self::Type::String}});
  // "type" names the component type in content files, so the field goes by "valueType" there.
  r.Component<DragHint>("DragHint")
      .Field("hint", &DragHint::hint)
      .Field("untilLevel", &DragHint::untilLevel)
      .Field("dragPixels", &DragHint::dragPixels)
      .Method("Show", &DragHint::Show)
      .Method("Hide", &DragHint::Hide)
      .Live("showing", [](const DragHint& h) { return h.showing(); });
  // This entry and DragHint stand between the LinkTextWithDataBank.Type enum and the component
  // that uses it; when moving blocks around, keep the enum ahead of that component.
  r.Component<SaveWarning>("SaveWarning")
      .Field("panel", &SaveWarning::panel)
      .Field("showSeconds", &SaveWarning::showSeconds);
  // One data field is entered for each of the three Type values, and valueType says which kind is
  // meant. Unlike TextHelper, no bool version of SetText is entered, only int, float and string.
  r.Component<LinkTextWithDataBank>("LinkTextWithDataBank")
      .Field("valueType", &Self::type)
      .Field("before", &Self::before)
      .Field("floatData", &Self::floatData)
      .Field("intData", &Self::intData)
      .Field("stringData", &Self::stringData)
      .Field("after", &Self::after)
      .Method("SetText", static_cast<void (Self::*)(int)>(&Self::SetText))
      .Method("SetText", static_cast<void (Self::*)(float)>(&Self::SetText))
      .Method("SetText", static_cast<void (Self::*)(const std::string&)>(&Self::SetText));

  // Settings and the developer reset
  r.Enum<SettingsData::TARGET_FPS>("SettingsData.TARGET_FPS",
                                   {{"_30", SettingsData::TARGET_FPS::_30}, {"_60", SettingsData::TARGET_FPS::_60}});
  // The TARGET_FPS names keep the leading underscore, which C++ needs because an identifier cannot
  // start with a digit; content therefore writes "_60", not "60".
  r.Asset<SettingsData>("SettingsData")
      .Field("customFrameRate", &SettingsData::customFrameRate)
      .Field("targetFrameRate", &SettingsData::targetFrameRate)
      .Field("customFPS", &SettingsData::customFPS)
      .Field("debugMode", &SettingsData::debugMode)
      .Field("showFPS", &SettingsData::showFPS)
      .Field("displayDollarSymbol", &SettingsData::displayDollarSymbol)
      .Field("longestFrame", &SettingsData::longestFrame);
  // SettingsPanel below has a settingsData field too. The two links are set separately, so
  // pointing one at another asset leaves the other where it was.
  r.Component<SettingsManager>("SettingsManager").Field("settingsData", &SettingsManager::settingsData);
  // Haptics and sound each have an image and a transform of their own, while offColor and onColor
  // are entered once for the whole panel. The capitals in the two toggle names are part of the
  // names content calls.
  r.Component<SettingsPanel>("SettingsPanel")
      .Field("settingsData", &SettingsPanel::settingsData)
      .Field("debugConsoleButton", &SettingsPanel::debugConsoleButton)
      .Field("offColor", &SettingsPanel::offColor)
      .Field("onColor", &SettingsPanel::onColor)
      .Field("hapticImage", &SettingsPanel::hapticImage)
      .Field("hapticTransform", &SettingsPanel::hapticTransform)
      .Field("soundImage", &SettingsPanel::soundImage)
      .Field("soundTransform", &SettingsPanel::soundTransform)
      .Field("popup", &SettingsPanel::popup)
      .Method("GetPrefs", &SettingsPanel::GetPrefs)
      .Method("TOGGLE_HAPTIC", &SettingsPanel::TOGGLE_HAPTIC)
      .Method("TOGGLE_SOUND", &SettingsPanel::TOGGLE_SOUND);
  // The key differs from the settingsData of the two types above, so an entry copied from them
  // needs its key changed.
  r.Component<FpsDisplay>("FpsDisplay").Field("gameSettingV", &FpsDisplay::gameSettingV);
  // Has no fields, only two methods under separate names, so content can call either one without
  // the other.
  r.Component<Reset>("Reset").Method("RESET_SETTINGS_STORE", &Reset::RESET_SETTINGS_STORE).Method("RELOAD", &Reset::RELOAD);
}
