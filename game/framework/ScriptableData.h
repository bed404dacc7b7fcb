#pragma once
// Observable values held in data assets. A value asset owns one value in DataProvider<T> under
// its key (its name, normally), so every asset, accessor and listener with that key shares it.
//
//   IntScriptableData* money = ...;
//   money->OnValueChange().Add(Handler<const int&>(this, &Label::OnMoney));
//   money->SetValue(money->Value() + 10);   // announced once; an equal value is not announced
//
// Each time the asset is enabled its value is reset to m_editorValue (nothing is saved here), and
// its typed changes are mirrored, boxed, into the untyped value under the same key, whose
// handlers are the OnRawValueChange handlers. So an int and a float asset with one name keep
// separate typed values but share one untyped value.
//
// Also here: ReferenceBase (the key rule of every data bank asset). Event assets are in
// ScriptableEvent.h, accessors and key-based listeners in DataAccessor.h.
#include <string>

#include "engine/core/DataAsset.h"
#include "game/framework/DataBank.h"
#include "game/framework/ReferenceBase.h"
#include "game/framework/ScriptableEvent.h"

template <typename... T>
class ScriptableData;

// The untyped face of every value asset.
template <>
class ScriptableData<> : public ReferenceBase {
 public:
  // Editor tooling flags; no effect at run time.
  bool SaveRuntimeEditorChanges = false;
  bool AllowChangesInDrawer = true;

  // The current value as an untyped value; empty when the key has no value yet.
  virtual BoxedValue RawValue() const = 0;
  // The text of RawValue; empty when it is empty.
  std::string ToString() const { return ToText(RawValue()); }
  // Handlers of the untyped value under this asset's key.
  ValueChangeEvent<BoxedValue> OnRawValueChange() const { return ValueChangeEvent<BoxedValue>(Key()); }
};

template <typename T>
class ScriptableData<T> : public ScriptableData<> {
 public:
  using ValueType = T;

  // The value the asset starts with each time it is enabled.
  T m_editorValue{};

  ~ScriptableData() override {
    // The bank outlives the assets of a running engine; only a hand-made asset gets here first.
    if (!registered_) return;
    DataProvider<T>::UnregisterOnValueChange(Key(), RawHandler());
  }

  BoxedValue RawValue() const override {
    T v{};
    if (!DataProvider<T>::TryGetValue(Key(), v)) return {};
    return engine::ToValue(v);
  }
  // The shared value under Key(); reading a key that has no value is a logged error.
  virtual T Value() const { return DataProvider<T>::GetValue(Key()); }
  virtual void SetValue(const T& value) { DataProvider<T>::SetValue(Key(), value); }
  virtual ValueChangeEvent<T> OnValueChange() const { return ValueChangeEvent<T>(Key()); }
  virtual bool TryGetValue(T& value) const { return DataProvider<T>::TryGetValue(Key(), value); }

  // Enabling hook: reset the shared value to m_editorValue (announced only when it differs), then
  // mirror later changes into the untyped value.
  void OnEnable() override {
    DataProvider<T>::SetValue(Key(), m_editorValue);
    DataProvider<T>::RegisterOnValueChange(Key(), RawHandler());
    registered_ = true;
  }

 private:
  Handler<const T&> RawHandler() { return Handler<const T&>(this, &ScriptableData::Internal_RawEventCallback); }
  void Internal_RawEventCallback(const T& value) { DataProvider<BoxedValue>::SetValue(Key(), engine::ToValue(value)); }

  bool registered_ = false;
};

class BoolScriptableData : public ScriptableData<bool> {};
class FloatScriptableData : public ScriptableData<float> {};
class IntScriptableData : public ScriptableData<int> {};
class QuaternionScriptableData : public ScriptableData<engine::Quaternion> {
 public:
  QuaternionScriptableData() { m_editorValue = engine::math::Identity(); }
};
class Vector2ScriptableData : public ScriptableData<engine::Vector2> {};
class Vector3ScriptableData : public ScriptableData<engine::Vector3> {};

class StringScriptableData : public ScriptableData<std::string> {
 public:
  // Sets the value to the text form of `obj`.
  void FromObject(const BoxedValue& obj) { SetValue(ToText(obj)); }
  // The forms content can call, one per kind of argument a wired event carries.
  void FromObject(bool v) { FromObject(BoxedValue(v)); }
  void FromObject(int v) { FromObject(BoxedValue(v)); }
  void FromObject(float v) { FromObject(BoxedValue(v)); }
  void FromObject(const std::string& v) { SetValue(v); }
};
