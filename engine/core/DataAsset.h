#pragma once
// Data assets: shared data objects that live outside scenes, are enabled once after loading
// (before any scene component reads them) and outlive scene loads.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Engine;

class DataAsset : public Object {
 public:
  using Object::Object;
  // Runs once, after every asset of the load is in place and before the first scene loads.
  virtual void OnEnable() {}
  Engine* engine() const { return engine_; }

 private:
  friend class DataAssets;
  Engine* engine_ = nullptr;
  bool enabled_ = false;
};

// The engine's data assets, by name. Names are unique, and an asset keeps the name it was added
// with.
class DataAssets {
 public:
  explicit DataAssets(Engine& engine) : engine_(engine) {}

  // Adds an asset; it is enabled by EnableAll (or at once when the engine already enabled its
  // assets). Returns nullptr, logging an error, when the name is taken.
  DataAsset* Add(std::unique_ptr<DataAsset> asset);
  template <typename T, typename... Args>
  T* Create(std::string name, Args&&... args) {
    auto a = std::make_unique<T>(std::forward<Args>(args)...);
    a->SetName(std::move(name));
    return static_cast<T*>(Add(std::move(a)));
  }
  void EnableAll();

  DataAsset* Find(std::string_view name) const;
  template <typename T>
  T* Find(std::string_view name) const { return dynamic_cast<T*>(Find(name)); }
  const std::vector<std::unique_ptr<DataAsset>>& all() const { return assets_; }
  void Clear();

 private:
  // Heterogeneous lookup: a string_view finds a name without making a string.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  Engine& engine_;
  std::vector<std::unique_ptr<DataAsset>> assets_;
  // By name, so adding and finding take constant time however many assets content holds.
  std::unordered_map<std::string, DataAsset*, NameHash, std::equal_to<>> byName_;
  bool enabledAll_ = false;
};

}  // namespace engine
