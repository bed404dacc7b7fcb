#pragma once
// The base of every data bank asset: which registry key the asset uses.
#include <string>

#include "engine/core/DataAsset.h"
#include "game/framework/DataBank.h"

class ReferenceBase : public engine::DataAsset {
 public:
  // Whether the asset's key is its name (shared with every asset, accessor and named event of
  // that name) or the asset itself.
  bool UseNameAsKey = true;

  virtual DataKey Key() const {
    if (UseNameAsKey) return DataKey(std::string_view(name()));
    return DataKey(static_cast<const engine::Object*>(this));
  }
  virtual std::string KeyName() const { return name(); }
};
