#pragma once
// Content registration of the render types: cameras, mesh renderers and mesh assets, materials
// (a built-in shader and named property values), the light, blob shadows, text labels, particle
// systems and trails.
//
//   { "type": "Material", "name": "GateBlue", "shader": "Lit", "transparent": true,
//     "properties": { "_Color": [0.3, 0.6, 1, 0.4], "_Glossiness": 0.6 } }
//   { "type": "MeshRenderer", "primitive": "Capsule", "material": { "asset": "Blue" } }
namespace engine {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& r);

}  // namespace engine
