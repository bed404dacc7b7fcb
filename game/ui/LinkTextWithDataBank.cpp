/*
 * OnCreate subscribes one SetText overload to each data asset that is set, OnDestroy unsubscribes
 * them, and in between each change is written straight to the label. With several assets bound,
 * the latest change wins.
 */
#include "game/ui/LinkTextWithDataBank.h"

#include "engine/ui/Graphic.h"
#include "game/ui/TextBindings.h"

namespace {
using Self = LinkTextWithDataBank;
// The cast selects the SetText overload.
Handler<const int&> IntHandler(Self* s) { return {s, static_cast<void (Self::*)(int)>(&Self::SetText)}; }
Handler<const float&> FloatHandler(Self* s) { return {s, static_cast<void (Self::*)(float)>(&Self::SetText)}; }
Handler<const std::string&> StringHandler(Self* s) {
  return {s, static_cast<void (Self::*)(const std::string&)>(&Self::SetText)};
}
}  // namespace

void LinkTextWithDataBank::OnCreate() {
  textLabel = gameObject().GetComponent<engine::ui::Text>();
  // Each reference that is set is followed; an unset one is skipped.
  if (intData) intData->OnValueChange().Add(IntHandler(this));
  if (floatData) floatData->OnValueChange().Add(FloatHandler(this));
  if (stringData) stringData->OnValueChange().Add(StringHandler(this));
}

void LinkTextWithDataBank::OnDestroy() {
  // Removal passes a newly built handler, which has to match the added one by object and method.
  // The references must still point to the assets used in OnCreate, or the old subscription stays.
  if (intData) intData->OnValueChange().Remove(IntHandler(this));
  if (floatData) floatData->OnValueChange().Remove(FloatHandler(this));
  if (stringData) stringData->OnValueChange().Remove(StringHandler(this));
}

void LinkTextWithDataBank::SetText(int value) {
  if (textLabel) textLabel->SetText(std::to_string(value));
}

void LinkTextWithDataBank::SetText(float value) {
  if (textLabel) textLabel->SetText(FormatGeneralFloat(value));
}

void LinkTextWithDataBank::SetText(const std::string& value) {
  if (textLabel) textLabel->SetText(value);
}

