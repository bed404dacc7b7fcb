/*
 * Ties the interface kit's C++ types to the names content uses for them. One function fills the
 * registry: animated properties first, then enums and components, with each enum entered ahead of
 * the component that uses it. A field is bound straight to a data member, a property to a getter
 * and setter pair, and a method to a member function that can be called by name. The strings are
 * the contract with content: a C++ member can be renamed freely if its string stays, while a
 * changed string breaks content that uses the old one.
 */
#include "engine/ui/UiTypes.h"

#include "engine/anim/AnimatedProperty.h"
#include "engine/content/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiAnimation.h"

using namespace engine::ui;

void engine::RegisterUiTypes(TypeRegistry& r) {
  // The animated properties belong to this same registry, so a second registry gets its own set.
  RegisterUiAnimatedProperties(AnimatedProperties::Of(r));
  // Names are paired with values one by one, so reordering the C++ enum does not change what a
  // name in content means. A new enum value needs a line here before content can name it.
  r.Enum<AnchorPreset>("AnchorPreset", {{"TopLeft", AnchorPreset::TopLeft},
                                        {"TopCenter", AnchorPreset::TopCenter},
                                        {"TopRight", AnchorPreset::TopRight},
                                        {"MiddleLeft", AnchorPreset::MiddleLeft},
                                        {"MiddleCenter", AnchorPreset::MiddleCenter},
                                        {"MiddleRight", AnchorPreset::MiddleRight},
                                        {"BottomLeft", AnchorPreset::BottomLeft},
                                        {"BottomCenter", AnchorPreset::BottomCenter},
                                        {"BottomRight", AnchorPreset::BottomRight},
                                        {"Stretch", AnchorPreset::Stretch}});
  // The bottom row is called Lower here but Bottom in AnchorPreset; the two sets of names are not
  // interchangeable.
  r.Enum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                          {"UpperCenter", TextAlignment::UpperCenter},
                                          {"UpperRight", TextAlignment::UpperRight},
                                          {"MiddleLeft", TextAlignment::MiddleLeft},
                                          {"MiddleCenter", TextAlignment::MiddleCenter},
                                          {"MiddleRight", TextAlignment::MiddleRight},
                                          {"LowerLeft", TextAlignment::LowerLeft},
                                          {"LowerCenter", TextAlignment::LowerCenter},
                                          {"LowerRight", TextAlignment::LowerRight}});
  r.Enum<ScrollMovement>("ScrollMovement", {{"Unrestricted", ScrollMovement::Unrestricted},
                                            {"Elastic", ScrollMovement::Elastic},
                                            {"Clamped", ScrollMovement::Clamped}});

  // Layout values are bound through their setters rather than to raw members, so a value from
  // content takes the same path as one set from code. SetAnchorPreset is a method alone: a preset
  // is something to apply, not a value to read back.
  r.Component<RectTransform>("RectTransform")
      .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
      .Method("SetAnchorPreset", &RectTransform::SetAnchorPreset)
      .Method("SetAnchoredPosition", &RectTransform::SetAnchoredPosition);
  // The on and off switch is offered as a method; the three fields are plain data. UiSystem reads
  // sortingOrder again at each walk, so a changed value takes effect at the next one.
  r.Component<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Method("SetEnabled", &Canvas::SetEnabled);
  // Each field also has a setter method, so calls by name can change it. Writing alpha as a field
  // does no range check here; the walk clamps it to 0..1 when it multiplies the groups.
  r.Component<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Method("SetAlpha", &CanvasGroup::SetAlpha)
      .Method("SetInteractable", &CanvasGroup::SetInteractable)
      .Method("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
  // Has nothing to set: the walk clips to the layout rectangle of the object the mask sits on.
  r.Component<RectMask>("RectMask");
  // The shared base of Image and Text, marked abstract. Colour and raycastTarget are registered
  // once here, and the two types below name Graphic as their base instead of repeating them.
  r.Component<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Method("SetColor", &Graphic::SetColor)
      .Method("SetRaycastTarget", &Graphic::SetRaycastTarget)
      .Abstract();
  r.Component<Image, Graphic>("Image")
      .Field("sprite", &Image::sprite)
      .Field("cornerRadius", &Image::cornerRadius)
      .Field("pixelsPerUnit", &Image::pixelsPerUnit)
      .Method("SetSprite", &Image::SetSprite);
  // The string goes through SetText, unlike the plain fields beside it; keep it a property so that
  // writes from content do not bypass the setter.
  r.Component<Text, Graphic>("Text")
      .Property("text", &Text::text, &Text::SetText)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing)
      .Method("SetText", &Text::SetText);
  r.Component<ScrollRect>("ScrollRect")
      .Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Method("StopMovement", &ScrollRect::StopMovement);
  r.Enum<AxisOptions>("AxisOptions",
                      {{"Both", AxisOptions::Both}, {"Horizontal", AxisOptions::Horizontal}, {"Vertical", AxisOptions::Vertical}});
  // Comes right after AxisOptions, the enum its axisOptions field uses.
  r.Component<Joystick>("Joystick")
      .Field("handleRange", &Joystick::handleRange)
      .Field("deadZone", &Joystick::deadZone)
      .Field("axisOptions", &Joystick::axisOptions)
      .Field("snapX", &Joystick::snapX)
      .Field("snapY", &Joystick::snapY)
      .Field("background", &Joystick::background)
      .Field("handle", &Joystick::handle);
}
