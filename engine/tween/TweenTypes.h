#pragma once
namespace engine {
class TypeRegistry;
// The ease names and authored curves, for content: "ease": "OutElastic",
// "curve": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...].
void RegisterTweenTypes(TypeRegistry& r);
}  // namespace engine
