// Meshes, materials, fonts and the overlay's recording: the CPU side, no GL context needed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"

using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

// Checks the data that drawing starts from: the geometry of the built-in meshes, the values a
// material returns, the quads a font lays out and the commands an overlay records. Mesh shapes are
// driven by a table of expected sizes, while the other tests call the object and read its results
// back. The font tests share a fixture that loads the default font afresh for each test. Both the
// font layout and the mesh checks measure positions directly, so they depend on the axis
// directions, with y growing upwards in text.
TEST(Mesh, PrimitivesAreClosedOutwardFacingAndSized) {
  struct Case {
    PrimitiveType type;
    const char* name;
    float radius;  // bounding sphere
    // The largest absolute coordinate on each axis, so half the full size.
    Vector3 extent;
  };
  // Each radius is the distance to the farthest vertex: for the cylinder sqrt(0.5² + 1²) =
  // sqrt(1.25), for the plane sqrt(5² + 5²) = sqrt(50).
  const Case cases[] = {
      {PrimitiveType::Box, "Box", std::sqrt(3.f) / 2, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Sphere, "Sphere", 0.5f, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, "Capsule", 1.f, {0.5f, 1.f, 0.5f}},
      {PrimitiveType::Cylinder, "Cylinder", std::sqrt(1.25f), {0.5f, 1.f, 0.5f}},
      {PrimitiveType::Plane, "Plane", std::sqrt(50.f), {5, 0, 5}},
      {PrimitiveType::Quad, "Quad", std::sqrt(0.5f), {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    const Mesh& m = Mesh::Primitive(c.type);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.name(), c.name);
    ASSERT_GT(m.triangleCount(), 0);
    EXPECT_NEAR(m.boundsRadius(), c.radius, 1e-3f);
    Vector3 hi{0, 0, 0};
    for (const engine::Vertex& v : m.vertices()) {
      hi = glm::max(hi, glm::abs(v.position));
      EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
    }
    EXPECT_NEAR(hi.x, c.extent.x, 1e-3f);
    EXPECT_NEAR(hi.y, c.extent.y, 1e-3f);
    EXPECT_NEAR(hi.z, c.extent.z, 1e-3f);
    // Front faces wind so that cross(b - a, c - a) points into the mesh (left-handed frame).
    const auto& v = m.vertices();
    const auto& idx = m.indices();
    // Takes a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0): the cross product is (0, 0, 1), so the
    // vertex normals must lean towards -z. The strict comparison also rejects triangles without
    // area, whose product is zero.
    for (size_t i = 0; i < idx.size(); i += 3) {
      const Vector3 n = glm::cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
      ASSERT_LT(glm::dot(n, v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal), 0) << "triangle " << i / 3;
    }
  }
}

TEST(Material, PropertiesFallBackToTheShadersDefaults) {
  engine::Material m;  // the lit shader
  EXPECT_EQ(m.color(), engine::Color::White());
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.3f);
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_FALSE(m.HasProperty("_Radius"));

  // The shader declares no such property; the material stores the value anyway.
  m.SetFloat("_Radius", 2);
  m.SetVector("_Dir", {1, 0, 0, 0});
  m.SetColor("_VignetteColor", {0, 0, 0, 1});
  EXPECT_TRUE(m.HasProperty("_Radius"));
  EXPECT_FLOAT_EQ(m.GetFloat(engine::Shader::PropertyToID("_Radius")), 2);
  EXPECT_EQ(m.GetVector("_Dir"), engine::Vector4(1, 0, 0, 0));
  EXPECT_EQ(m.GetColor("_VignetteColor"), engine::Color::Black());
  m.SetFloat("_Radius", 3);  // overwrites, does not add
  // Four sets on three names leave three values, and reading defaults earlier added none.
  EXPECT_EQ(m.values().size(), 3u);
  EXPECT_EQ(engine::Shader::PropertyToID("_Radius"), engine::Shader::PropertyToID("_Radius"));
  EXPECT_EQ(engine::Shader::PropertyName(engine::Shader::PropertyToID("_Dir")), "_Dir");
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use font_
    // without checking it.
    auto font = engine::Font::Load(engine::Font::DefaultPath());
    ASSERT_TRUE(font) << font.error();
    font_ = std::move(font).value();
  }
  std::unique_ptr<engine::Font> font_;
};

TEST_F(FontTest, LaysOutLinesWrapsAndAligns) {
  const engine::Vector2 one = font_->Measure("Level 1", 20);
  EXPECT_GT(one.x, 40);
  EXPECT_FLOAT_EQ(one.y, 20);
  EXPECT_GT(font_->Measure("Level 10", 20).x, one.x);
  // Width scales in proportion to the font size.
  EXPECT_NEAR(font_->Measure("Level 1", 40).x, one.x * 2, 0.01f);

  std::vector<engine::GlyphQuad> quads;
  // A wrap width of 0 means no wrapping, so the two lines come from the newline alone, which gets
  // no quad.
  const auto two = font_->Layout("ab\ncd", 10, 0, engine::TextAlign::Left, &quads);
  EXPECT_EQ(two.lines, 2);
  EXPECT_EQ(quads.size(), 4u);
  EXPECT_LT(quads[2].max.y, quads[0].max.y - 8) << "the second line is below the first";
  // The first line adds the font size, and each further line adds the size times the line spacing.
  EXPECT_NEAR(two.size.y, 10 + 10 * font_->lineSpacing(), 1e-3f);

  // The quads are optional; with null only the measurements are returned.
  const auto wrapped = font_->Layout("tap to play again", 10, 40, engine::TextAlign::Center, nullptr);
  EXPECT_GE(wrapped.lines, 2);
  EXPECT_LE(wrapped.size.x, 40.01f);
  // A single word wider than the limit is neither split nor dropped.
  EXPECT_EQ(font_->Layout("unbreakablewordhere", 10, 20, engine::TextAlign::Left, nullptr).lines, 1);

  // Centred lines sit in the middle of the widest one.
  quads.clear();
  const auto centred = font_->Layout("i\nwwww", 10, 0, engine::TextAlign::Center, &quads);
  const float mid = (quads[0].min.x + quads[0].max.x) * 0.5f;
  EXPECT_NEAR(mid, centred.size.x * 0.5f, 1.f);
}

TEST_F(FontTest, OtherCharactersAndMalformedText) {
  std::vector<engine::GlyphQuad> quads;
  font_->Layout("1.5K €", 10, 0, engine::TextAlign::Left, &quads);
  EXPECT_EQ(quads.size(), 5u);  // the space has no quad
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xff escape.
  const std::string bad = "a\xff" "b\xe2\x82";  // a stray byte and a cut sequence
  size_t i = 0;
  std::vector<char32_t> cps;
  while (i < bad.size()) cps.push_back(engine::NextCodepoint(bad, i));
  // The cut sequence of two bytes gives one replacement character, not two.
  EXPECT_EQ(cps, (std::vector<char32_t>{U'a', 0xFFFD, U'b', 0xFFFD}));
  quads.clear();
  font_->Layout(bad, 10, 0, engine::TextAlign::Left, &quads);
  EXPECT_EQ(quads.size(), 4u) << "unknown characters show as '?'";
  EXPECT_FALSE(engine::Font::Load("/nonexistent.ttf"));
}

TEST(Overlay, BatchesByTextureAndClip) {
  engine::Overlay o;
  o.Begin(100, 100);
  engine::Texture a("a", engine::Image(2, 2, engine::Color::White()));
  engine::Texture b("b", engine::Image(2, 2, engine::Color::White()));
  o.FillRect({0, 0, 10, 10}, engine::Color::White());
  o.DrawImage(a, {0, 0, 10, 10});  // a plain shape joins the next image's draw
  o.FillRoundedRect({0, 0, 10, 10}, 3, engine::Color::White());
  o.DrawImage(a, {0, 0, 10, 10});
  EXPECT_EQ(o.commands().size(), 1u);
  o.DrawImage(b, {0, 0, 10, 10});
  EXPECT_EQ(o.commands().size(), 2u);
  o.PushClip({10, 10, 50, 50});
  o.PushClip({40, 0, 50, 30});
  // Nested clips intersect: x 10 to 60 with 40 to 90 and y 10 to 60 with 0 to 30 leave x 40 to 60
  // and y 10 to 30. This rectangle lies outside that area but is still recorded, with the clip
  // attached to its command.
  o.FillRect({0, 0, 10, 10}, engine::Color::White());
  ASSERT_EQ(o.commands().size(), 3u);
  const engine::Rect clip = o.commands().back().clip;
  EXPECT_TRUE(o.commands().back().clipped);
  EXPECT_EQ(clip.x, 40);
  EXPECT_EQ(clip.y, 10);
  EXPECT_EQ(clip.width, 20);
  EXPECT_EQ(clip.height, 20);
  o.PopClip();
  o.PopClip();
  o.FillRect({0, 0, 10, 10}, engine::Color::Clear());  // invisible: nothing recorded
  // Six visible shapes with six indices each; the rounded rectangle is also a single quad.
  EXPECT_EQ(o.indices().size(), 6u * 6);
  o.Begin(10, 10);
  EXPECT_TRUE(o.commands().empty());
}
