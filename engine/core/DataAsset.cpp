/*
 * Keeps assets in insertion order for enabling and by name for lookup, and gives each its OnEnable
 * either from EnableAll or, after that, straight from Add.
 */
#include "engine/core/DataAsset.h"

#include "engine/core/Log.h"

namespace engine {

DataAsset* DataAssets::Add(std::unique_ptr<DataAsset> asset) {
  if (Find(asset->name())) {
    Log::ErrorF("A data asset named \"{}\" exists already.", asset->name());
    return nullptr;
  }
  asset->engine_ = &engine_;
  DataAsset* raw = asset.get();
  byName_.emplace(raw->name(), raw);
  assets_.push_back(std::move(asset));
  if (enabledAll_) {
    // The flag goes up before the call, so an EnableAll loop already running skips this asset when
    // it gets there.
    raw->enabled_ = true;
    raw->OnEnable();
  }
  return raw;
}

void DataAssets::EnableAll() {
  enabledAll_ = true;
  for (size_t i = 0; i < assets_.size(); ++i) {  // OnEnable may add assets
    DataAsset* a = assets_[i].get();
    if (a->enabled_) continue;
    a->enabled_ = true;
    a->OnEnable();
  }
}

DataAsset* DataAssets::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void DataAssets::Clear() {
  byName_.clear();
  assets_.clear();
  enabledAll_ = false;
}

}  // namespace engine
