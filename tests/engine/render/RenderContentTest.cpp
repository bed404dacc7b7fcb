// The render types as content: a template using each of them loads with its values, the
// virtual-camera brain drives the camera it sits on, and bad materials and ranges are reported at
// the exact place. No GL context needed.
#include <gtest/gtest.h>

#include "engine/camera/CameraTypes.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/Content.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/TestWorld.h"

using engine::Content;
using engine::ContentFile;
using testing_support::TestWorld;

namespace {

// Wraps loose JSON members into a whole asset file: the name P gives assets/P.json, an object that
// starts with the name P and goes on with the body. The body is pasted as raw text after a comma,
// so it needs at least one member and no outer braces, and the name is not escaped.
ContentFile Asset(const std::string& name, const std::string& body) {
  return {"assets/" + name + ".json", R"({"name": ")" + name + "\", " + body + "}"};
}

// The children split the render types between them and are looked up by name. Panel and Post refer
// to the assets GateBlue and Post, which have to be loaded along with the template. Main Camera
// asks for a field of view of 60 and Close for 42, so the two can be told apart.
const char* kGate = R"({
  "name": "Gate",
  "root": {
    "children": [
      { "name": "Panel", "components": [
          { "type": "MeshRenderer", "primitive": "Box", "material": { "asset": "GateBlue" } } ] },
      { "name": "Post", "components": [
          { "type": "MeshRenderer", "mesh": { "asset": "Post" } }, { "type": "BlobShadow", "radius": 0.3 } ] },
      { "name": "Label", "components": [
          { "type": "TextLabel", "text": "x2", "fontSize": 1.5, "color": [1, 1, 0], "faceCamera": false } ] },
      { "name": "Splash", "components": [
          { "type": "ParticleSystem", "looping": false, "startSpeed": [2, 4], "startLifetime": 0.5,
            "bursts": [{ "time": 0, "count": 12 }], "simulationSpace": "World", "shape": "Sphere",
            "rateOverTime": 0, "sizeOverLifetime": [1, 0.2] } ] },
      { "name": "Shot", "components": [ { "type": "TrailRenderer", "time": 0.2, "width": 0.05 } ] },
      { "name": "Sun", "components": [ { "type": "Light", "intensity": 0.6 } ] },
      { "name": "Main Camera", "tag": "MainCamera", "components": [
          { "type": "Camera", "fieldOfView": 60, "depthTextureMode": "Depth" }, { "type": "CameraBrain" } ] },
      { "name": "Close", "components": [ { "type": "VirtualCamera", "fieldOfView": 42 } ] }
    ]
  }
})";

// One registry serves both tests and every bad case. Function-local statics are initialised once,
// on the first call, so the types are registered a single time however often this runs.
engine::TypeRegistry& Types() {
  static engine::TypeRegistry types;
  static const bool once = [] {
    engine::RegisterCameraTypes(types);
    engine::RegisterRenderTypes(types);
    return true;
  }();
  (void)once;
  return types;
}

}  // namespace

TEST(RenderContent, ATemplateOfEveryRenderTypeLoadsAndTheBrainSetsTheFieldOfView) {
  TestWorld w;
  // The template stands before the assets it refers to, so the load can't depend on assets coming
  // first.
  const std::vector<ContentFile> files = {
      {"templates/Gate.json", kGate},
      Asset("GateBlue", R"("type": "Material", "shader": "Lit", "transparent": true,
                          "properties": {"_Color": [0.2, 0.5, 1, 0.4], "_Glossiness": 0.7})"),
      Asset("Post", R"("type": "Mesh", "primitive": "Cylinder")"),
  };
  const auto loaded = Content::LoadFiles(w.engine(), Types(), files);
  ASSERT_TRUE(loaded) << loaded.error().ToString();
  engine::SceneObject* gate = w.engine().templates().Find("Gate")->Instantiate(w.engine());

  auto* panel = gate->FindChild("Panel")->GetComponent<engine::MeshRenderer>();
  // Compared by address: a primitive named in the component is the shared built-in mesh, not a
  // copy.
  EXPECT_EQ(panel->mesh.get(), &engine::Mesh::Primitive(engine::PrimitiveType::Box));
  const engine::Material* blue = panel->material.get();
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->shader(), engine::Shader::Builtin("Lit"));
  EXPECT_TRUE(blue->transparent);
  EXPECT_FLOAT_EQ(blue->color().a, 0.4f);
  EXPECT_FLOAT_EQ(blue->GetFloat("_Glossiness"), 0.7f);

  const engine::Mesh* post = gate->FindChild("Post")->GetComponent<engine::MeshRenderer>()->mesh.get();
  ASSERT_NE(post, nullptr);
  // For a mesh asset only the triangle count is compared, so it may be a mesh of its own with the
  // cylinder's shape.
  EXPECT_EQ(post->triangleCount(), engine::Mesh::Primitive(engine::PrimitiveType::Cylinder).triangleCount());

  auto* label = gate->FindChild("Label")->GetComponent<engine::TextLabel>();
  EXPECT_EQ(label->text, "x2");
  EXPECT_FALSE(label->faceCamera);
  EXPECT_FLOAT_EQ(label->color.b, 0);

  auto* splash = gate->FindChild("Splash")->GetComponent<engine::ParticleSystem>();
  EXPECT_FLOAT_EQ(splash->startSpeed.min, 2);
  EXPECT_FLOAT_EQ(splash->startSpeed.max, 4);
  EXPECT_FLOAT_EQ(splash->startLifetime.max, 0.5f);
  EXPECT_EQ(splash->simulationSpace, engine::SimulationSpace::World);
  EXPECT_EQ(splash->sizeOverLifetime, engine::Vector2(1, 0.2f)) << "particles may shrink over their life";
  // The burst needs this step to appear, and with the rate at 0 nothing adds to its 12. The field
  // of view at the end is also read after it, once the brain has had a frame to act.
  w.Step();
  EXPECT_EQ(splash->particleCount(), 12) << "the burst played on awake";

  EXPECT_FLOAT_EQ(gate->FindChild("Shot")->GetComponent<engine::TrailRenderer>()->time, 0.2f);
  auto* camera = gate->FindChild("Main Camera")->GetComponent<engine::Camera>();
  EXPECT_EQ(camera->depthTextureMode, engine::DepthTextureMode::Depth);
  // The camera's own data said 60; 42 comes from Close, through the CameraBrain on the camera's
  // object.
  EXPECT_FLOAT_EQ(camera->fieldOfView, 42) << "the virtual camera's field of view reaches the real camera";
}

// Each case is one broken file loaded alone, and the report must point to the JSON path at fault.
// Near misses such as Litt get a suggestion as well.
TEST(RenderContent, BadMaterialsMeshesAndRangesNameFileAndPlace) {
  struct BadCase {
    const char* what;
    ContentFile file;
    // Looked for as a part of the report, so a case can leave out the file name or, as with the
    // bare "at /fragment", the wording.
    std::string expected;
  };
  // Materials without a shader entry use Lit, which is why the property messages name it. In the
  // last case [2, 1] puts min 2 above max 1, and its path counts components from 0.
  const BadCase cases[] = {
      {"unknown shader", Asset("M", R"("type": "Material", "shader": "Litt")"),
       R"(assets/M.json: at /shader: no built-in shader named "Litt", did you mean "Lit"?)"},
      {"unknown property", Asset("M", R"("type": "Material", "properties": {"_Colr": [1, 0, 0]})"),
       R"(at /properties/_Colr: the shader "Lit" has no property "_Colr", did you mean "_Color"?)"},
      {"number for a colour", Asset("M", R"("type": "Material", "properties": {"_Color": 1})"),
       R"(at /properties/_Color: "_Color" is a list of numbers)"},
      {"list for a number", Asset("M", R"("type": "Material", "properties": {"_Glossiness": [1, 2]})"),
       R"(at /properties/_Glossiness: "_Glossiness" is a number)"},
      {"texture from content", Asset("M", R"("type": "Material", "properties": {"_MainTex": 1})"),
       "at /properties/_MainTex: \"_MainTex\" is a texture; textures are set from code"},
      {"five numbers", Asset("M", R"("type": "Material", "properties": {"_Color": [1, 1, 1, 1, 1]})"),
       "at /properties/_Color: expected a number or a list of 2 to 4 numbers"},
      {"properties as a list", Asset("M", R"("type": "Material", "properties": [1])"),
       "at /properties: material properties are an object"},
      {"unknown primitive", Asset("P", R"("type": "Mesh", "primitive": "Cone")"),
       R"(at /primitive: "Cone" is not a value of PrimitiveType)"},
      {"shader without its version line", Asset("S", R"("type": "Shader", "fragment": ["void main() {}"])"),
       "assets/S.json: at /fragment: a shader's fragment stage starts with the line \"#version 300 es\""},
      {"shader source not lines", Asset("S", R"("type": "Shader", "fragment": "void main() {}")"), "at /fragment"},
      {"range upside down",
       {"templates/T.json",
        R"({"name": "T", "root": {"components": [{"type": "ParticleSystem", "startSize": [2, 1]}]}})"},
       "templates/T.json: at /root/components/0/startSize: a range is [min, max] with min <= max"},
  };
  for (const BadCase& c : cases) {
    // A new world for each case keeps one file's content from reaching the next, as the cases
    // reuse names such as M.
    TestWorld w;
    const auto loaded = Content::LoadFiles(w.engine(), Types(), {c.file});
    // The error is read only once the load is known to have failed. ASSERT leaves the whole test,
    // so a file that loads by mistake also skips the cases after it.
    ASSERT_FALSE(loaded) << c.what;
    const std::string errors = loaded.error().ToString();
    EXPECT_NE(errors.find(c.expected), std::string::npos)
        << c.what << "\nwanted: " << c.expected << "\ngot:\n" << errors;
  }
}
