// Offscreen pixel checks of the renderer: meshes and instancing, orientation, labels and overlay
// text, image hooks and blits, temporary targets, depth texture, capture, resolution scale.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderFixture.h"

using engine::Color;
using engine::Material;
using engine::MeshRenderer;
using engine::PrimitiveType;
using engine::Vector3;
using testing_support::Near;
using testing_support::RenderTest;

namespace {

// Builds small scenes in the fixture's world, draws them with Frame() and checks chosen pixels,
// pixel counts or the renderer's counters. Materials and custom shaders belong to the test body
// while scene objects only refer to them, so they must live until the last frame that draws them.
// Image hooks and overlay drawers run inside Frame(), so whatever they use has to be set before
// that call. The captured image is the renderer's own, handed out by reference, so its pixels are
// read before another frame is drawn.
const Color kBlue{0, 0, 1, 1};
const Color kRed{1, 0, 0, 1};

// Returns the material as its owner. AddBox passes on only the raw pointer, so the caller holds
// the result for as long as frames use it.
std::unique_ptr<Material> Unlit(Color c) {
  auto m = std::make_unique<Material>(engine::Shader::Builtin("Unlit"));
  m->SetColor(c);
  return m;
}

// The box mesh has a side of 1, so at z = 5 with the default scale its front face is at z = 4.5.
engine::SceneObject* AddBox(testing_support::TestWorld& w, Vector3 at, Material* m, Vector3 scale = {1, 1, 1}) {
  engine::SceneObject* o = w.Create("Box");
  o->transform().SetPosition(at);
  o->transform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(PrimitiveType::Box, m);
  return o;
}

// Pixels that differ from `background` inside a rectangle.
int CountNot(const engine::Image& img, Color background, int x0, int y0, int x1, int y1) {
  // The rectangle is half open: x1 and y1 are outside it, so passing the image's width and height
  // covers it all. Near ignores alpha, so only red, green and blue can make a pixel count.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += !Near(img.At(x, y), background, 0.1f);
  return n;
}

// An image hook that draws its source through a material.
struct BlitHook : engine::Component, engine::ImageHook {
  // Left null, the blits carry the image through unchanged, which the temporary target test relies
  // on.
  Material* material = nullptr;
  int temporaries = 0;      // taken and given back
  int leaked = 0;           // taken and kept
  void OnRenderImage(engine::Graphics& g, engine::RenderTexture& src, engine::RenderTexture& dst) override {
    std::vector<engine::RenderTexture*> held;
    for (int i = 0; i < temporaries; ++i) held.push_back(g.GetTemporary(src.width() / 2, src.height() / 2));
    // The returned pointers are dropped on purpose, so nothing here can release these targets and
    // the renderer has to reclaim them.
    for (int i = 0; i < leaked; ++i) g.GetTemporary(8, 8);
    // Only the first held target carries the image. The others just stay in use at the same time,
    // so the pool must supply several at once.
    engine::RenderTexture* step = held.empty() ? nullptr : held.front();
    if (step) {
      // The material goes into the first blit only. Applied in both, an inverting material would
      // cancel itself out.
      g.Blit(src, *step, material);
      g.Blit(*step, dst);
    } else {
      g.Blit(src, dst, material);
    }
    // Released only after the blits, because the first target is still the source of the second
    // one.
    for (auto* t : held) g.ReleaseTemporary(t);
  }
};

// Gives each channel as one minus its value, so red (1, 0, 0) becomes cyan (0, 1, 1) and blue (0,
// 0, 1) becomes yellow (1, 1, 0).
const char* const kInvert = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { vec4 c = texture(_MainTex, v_UV); o_Color = vec4(1.0 - c.rgb, 1.0); }
)";

}  // namespace

TEST_F(RenderTest, RedBoxInTheMiddleOverTheClearColour) {
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, 5}, red.get());
  const engine::Image& img = Frame();
  // These checks are fatal because the pixel reads below index by kWidth and kHeight, up to (95,
  // 127).
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), kRed)) << img.At(kWidth / 2, kHeight / 2);
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_TRUE(Near(img.At(x, y), kBlue)) << "corner " << x << "," << y << " " << img.At(x, y);
}

TEST_F(RenderTest, LitBoxIsShadedButKeepsItsColour) {
  AddCamera(kBlue);
  // A material made without a shader uses the lit one.
  Material lit;
  lit.SetColor(kRed);
  AddBox(world(), {0, 0, 5}, &lit);
  const Color c = Frame().At(kWidth / 2, kHeight / 2);
  // The exact shade depends on the lighting, so the checks are on proportion: with red at 0.5,
  // green and blue must each stay below 0.3.
  EXPECT_GT(c.r, 0.3f);
  EXPECT_LT(c.g, c.r * 0.6f);
  EXPECT_LT(c.b, c.r * 0.6f);
}

TEST_F(RenderTest, WorldAxesMatchTheScreen) {
  // +x shows on the right, +y at the top, for a camera looking along +z.
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  auto green = Unlit({0, 1, 0, 1});
  AddBox(world(), {2, 0, 8}, red.get(), {0.8f, 0.8f, 0.8f});
  AddBox(world(), {0, 3, 8}, green.get(), {0.8f, 0.8f, 0.8f});
  const engine::Image& img = Frame();
  auto* cam = world().engine().FindWithTag("MainCamera")->GetComponent<engine::Camera>();
  const Vector3 right = cam->WorldToScreenPoint({2, 0, 8}, kWidth, kHeight);
  const Vector3 up = cam->WorldToScreenPoint({0, 3, 8}, kWidth, kHeight);
  // These two checks fix the direction on their own. The pixel checks below would also pass if the
  // projection and the drawing were mirrored alike.
  EXPECT_GT(right.x, kWidth / 2.f);
  EXPECT_GT(up.y, kHeight / 2.f);
  EXPECT_TRUE(Near(img.At(static_cast<int>(right.x), static_cast<int>(right.y)), kRed));
  EXPECT_TRUE(Near(img.At(static_cast<int>(up.x), static_cast<int>(up.y)), {0, 1, 0, 1}));
}

TEST_F(RenderTest, ObjectsSharingMeshAndMaterialCostOneDrawCall) {
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  auto green = Unlit({0, 1, 0, 1});
  constexpr int kRows = 6, kCols = 5;
  // Centres run from -2.4 to 2.4 in x and from -3 to 3 in y. With a spacing of 1.2 and sides of
  // 0.5 the boxes never overlap, so each can be checked by its own pixel.
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      AddBox(world(), {(x - 2) * 1.2f, (y - 2.5f) * 1.2f, 12}, red.get(), {0.5f, 0.5f, 0.5f});
  Frame();
  EXPECT_EQ(renderer().stats().drawCalls, 1);
  EXPECT_EQ(renderer().stats().instances, kRows * kCols);
  // A box has 12 triangles, two for each face, so 30 boxes give 360.
  EXPECT_EQ(renderer().stats().triangles, kRows * kCols * 12);

  // Every box is drawn: the pixel at each one's centre is red.
  const engine::Image& img = Frame();
  auto* cam = world().engine().FindWithTag("MainCamera")->GetComponent<engine::Camera>();
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const Vector3 p = cam->WorldToScreenPoint({(x - 2) * 1.2f, (y - 2.5f) * 1.2f, 12}, kWidth, kHeight);
      EXPECT_TRUE(Near(img.At(static_cast<int>(p.x), static_cast<int>(p.y)), kRed)) << x << "," << y;
    }

  // Another material is another batch; a sphere with the first material is a third.
  AddBox(world(), {0, 0, 30}, green.get());
  engine::SceneObject* ball = world().Create("Ball");
  ball->transform().SetPosition({0, 0, 20});
  ball->AddComponent<MeshRenderer>(PrimitiveType::Sphere, red.get());
  Frame();
  // The 30 red boxes, the green box and the ball make one call each. The counter starts anew with
  // every frame: summed over the three frames so far it would be 1 + 1 + 3 = 5.
  EXPECT_EQ(renderer().stats().drawCalls, 3);
}

TEST_F(RenderTest, ObjectsBehindTheCameraAreCulled) {
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, -5}, red.get());
  AddBox(world(), {0, 0, 5}, red.get());
  Frame();
  // A culled object is not counted as an instance, so the two boxes split into one of each.
  EXPECT_EQ(renderer().stats().instances, 1);
  EXPECT_EQ(renderer().stats().culled, 1);
}

TEST_F(RenderTest, TransparentMaterialBlendsOverWhatIsBehind) {
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  auto glass = Unlit({0, 1, 0, 0.5f});
  glass->transparent = true;
  // The red box is opaque and fills the view's centre behind the glass, so no blue from the
  // background enters the blend.
  AddBox(world(), {0, 0, 8}, red.get(), {3, 3, 0.2f});
  AddBox(world(), {0, 0, 5}, glass.get(), {3, 3, 0.2f});
  const Color c = Frame().At(kWidth / 2, kHeight / 2);
  // Half of green (0, 1, 0) plus half of red (1, 0, 0) gives (0.5, 0.5, 0).
  EXPECT_TRUE(Near(c, {0.5f, 0.5f, 0, 1}, 0.05f)) << c;
}

TEST_F(RenderTest, LabelTextAppears) {
  AddCamera({1, 1, 1, 1});
  engine::SceneObject* o = world().Create("Label");
  o->transform().SetPosition({0, 0, 4});
  auto* label = o->AddComponent<engine::TextLabel>("", 1.2f);
  label->color = {0, 0, 0, 1};
  label->outlineWidth = 0;
  const Color white{1, 1, 1, 1};
  // An empty label must leave no mark at all, not even a box for its quad.
  EXPECT_EQ(CountNot(Frame(), white, 0, 0, kWidth, kHeight), 0);

  // The label has already been drawn once, so this also checks that a changed text shows in the
  // next frame.
  label->text = "x2";
  const engine::Image& img = Frame();
  // The middle half of the image: x from 24 to 72 and y from 32 to 96.
  const int inked = CountNot(img, white, kWidth / 4, kHeight / 4, kWidth * 3 / 4, kHeight * 3 / 4);
  EXPECT_GT(inked, 40);
  // Both glyphs go out in a single call.
  EXPECT_EQ(renderer().stats().drawCalls, 1);
  EXPECT_EQ(CountNot(img, white, 0, 0, 8, 8), 0);  // the corners stay clear
}

TEST_F(RenderTest, OverlayDrawsShapesAndTextOverTheScene) {
  AddCamera(kBlue);
  // Connected the way modules do, without naming the renderer.
  auto connection = world().engine().Get<engine::RenderWorld>().AddOverlayDrawer([](engine::Overlay& o) {
    o.FillRect({0, 0, 20, 20}, kRed);
    // Covers x 30 to 70 and y 30 to 60, so (50, 45) below is its centre.
    o.FillRoundedRect({30, 30, 40, 30}, 10, {0, 1, 0, 1});
    engine::TextStyle style;
    style.size = 30;
    style.color = {1, 1, 1, 1};
    o.DrawText("Hi", {0, 80, static_cast<float>(o.width()), 40}, style);
  });
  const engine::Image& img = Frame();
  EXPECT_TRUE(Near(img.At(10, 10), kRed));
  EXPECT_TRUE(Near(img.At(50, 45), {0, 1, 0, 1}));
  // The corner's arc is centred on (40, 40) with radius 10. Pixel (31, 31) is about 12 away from
  // it, so it lies outside the shape; the wide tolerance leaves room for a softened edge.
  EXPECT_TRUE(Near(img.At(31, 31), kBlue, 0.3f)) << "rounded corner";
  // Counts over the whole text rectangle, y 80 to 120, so the check does not depend on where the
  // glyphs fall within it.
  EXPECT_GT(CountNot(img, kBlue, 0, 80, kWidth, 120), 30);

  connection.Disconnect();
  EXPECT_TRUE(Near(Frame().At(10, 10), kBlue)) << "a disconnected drawer draws nothing";
}

TEST_F(RenderTest, ImageHookBlitThroughAnInvertingMaterial) {
  engine::Camera* cam = AddCamera(kBlue);
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, 5}, red.get());
  // Declared before the material that points to it, so it is destroyed after it.
  auto shader = engine::Shader::ForBlit("Test/Invert", kInvert);
  Material invert(shader.get());
  cam->gameObject().AddComponent<BlitHook>()->material = &invert;
  const engine::Image& img = Frame();
  // The centre was red and turns cyan; the corner was the blue background and turns yellow. Both
  // together show that the hook worked on the whole image, clear colour included.
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), {0, 1, 1, 1})) << img.At(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(img.At(0, 0), {1, 1, 0, 1})) << img.At(0, 0);
}

TEST_F(RenderTest, TemporaryTargetsAreReleasedAndReused) {
  engine::Camera* cam = AddCamera(kBlue);
  auto* hook = cam->gameObject().AddComponent<BlitHook>();
  // Two targets of 48 by 64 are held at once in every frame.
  hook->temporaries = 2;
  engine::LogCapture log;
  Frame();
  EXPECT_EQ(renderer().temporaryTargetsInUse(), 0);
  // Taken after the first frame has filled the pool. If targets were made anew, the five frames
  // below would raise it.
  const int pooled = renderer().temporaryTargetsPooled();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(renderer().temporaryTargetsPooled(), pooled) << "the same targets serve every frame";
  EXPECT_TRUE(Near(renderer().capturedFrame().At(kWidth / 2, kHeight / 2), kBlue)) << "the image went through";
  EXPECT_TRUE(log.Errors().empty());

  hook->leaked = 1;
  Frame();
  EXPECT_EQ(renderer().temporaryTargetsInUse(), 0) << "the renderer takes back what a hook kept";
  // The two targets the hook did release are left out of the count, and the message appears once
  // for the one frame that leaked.
  EXPECT_EQ(log.Count("1 temporary render target(s) were not released this frame; the renderer took them back."), 1u);
}

TEST_F(RenderTest, DepthTextureModeGivesHooksTheSceneDepth) {
  engine::Camera* cam = AddCamera(kBlue);
  // Hooks are given depth because the camera asks for it here; the default mode is not relied on.
  cam->depthTextureMode = engine::DepthTextureMode::Depth;
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, 5}, red.get());
  // Samples only the depth texture, never the source image, so the scene's colours cannot affect
  // the result. Depth runs from 0 at the near plane to 1 at the far plane.
  auto shader = engine::Shader::ForBlit("Test/Depth", R"(#version 300 es
precision highp float;
in vec2 v_UV;
uniform sampler2D _CameraDepthTexture;
out vec4 o_Color;
void main() { float d = texture(_CameraDepthTexture, v_UV).r; o_Color = vec4(d, d, d, 1.0); }
)");
  Material depth(shader.get());
  cam->gameObject().AddComponent<BlitHook>()->material = &depth;
  const engine::Image& img = Frame();
  EXPECT_GT(img.At(0, 0).r, 0.99f) << "nothing drawn: the far plane";
  EXPECT_LT(img.At(kWidth / 2, kHeight / 2).r, 0.99f) << "the box is nearer";
}

TEST_F(RenderTest, ParticlesAndTrailsDrawOneCallPerMaterial) {
  AddCamera(kBlue);
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* o = world().Create("Effect");
    o->transform().SetPosition({static_cast<float>(i) - 1, 0, 6});
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    // No continuous emission, so the particles are exactly those of Emit: 3 systems times 4 makes
    // the 12 checked below.
    ps->rateOverTime = 0;
    // Without speed the particles stay where they were emitted, so the middle system, at x = 0,
    // still covers the centre pixel.
    ps->startSpeed = {0, 0};
    ps->startSize = {0.5f, 0.5f};
    ps->startColor = kRed;
    ps->Emit(4);
  }
  engine::SceneObject* bullet = world().Create("Bullet");
  auto* trail = bullet->AddComponent<engine::TrailRenderer>();
  // Far longer than the test runs (seven frames of 1/60 s), so no part of the trail expires before
  // it is checked.
  trail->time = 10;
  trail->width = 0.5f;
  trail->startColor = trail->endColor = {1, 1, 1, 1};
  // Moves from x = -1 to x = 1 with one step per position, since a trail grows from where its
  // object has been over time. At y = 1.5 it stays clear of the centre pixel.
  for (int i = 0; i < 6; ++i) {
    bullet->transform().SetPosition({-1 + i * 0.4f, 1.5f, 6});
    world().Step();
  }
  Frame();
  EXPECT_EQ(renderer().stats().particles, 12);
  // One call for the three particle systems together and one for the trail.
  EXPECT_EQ(renderer().stats().drawCalls, 2);
  EXPECT_TRUE(Near(renderer().capturedFrame().At(kWidth / 2, kHeight / 2), kRed, 0.2f));
}

TEST_F(RenderTest, LowerResolutionScaleStillFillsTheWindow) {
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, 5}, red.get());
  renderer().SetResolutionScale(0.5f, 0.5f);
  const engine::Image& img = Frame();
  EXPECT_EQ(img.width, kWidth);
  // If the half-size picture were not stretched, it would fill only 48 by 64 pixels and this
  // point, (48, 64), would miss the box.
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), kRed));
  EXPECT_TRUE(Near(img.At(kWidth - 1, kHeight - 1), kBlue));
}

TEST_F(RenderTest, ABrokenShaderIsReportedOnceAndDrawsNothing) {
  AddCamera(kBlue);
  engine::Shader broken("Test/Broken", "#version 300 es\nvoid main() { nonsense; }\n", "#version 300 es\nvoid main() {}\n");
  Material m(&broken);
  AddBox(world(), {0, 0, 5}, &m);
  // Starts after the shader was constructed and still catches the error, because compiling waits
  // until the shader is first drawn.
  engine::LogCapture log;
  // Two frames are drawn so that a report repeated per frame would show up as a second error.
  Frame();
  const engine::Image& img = Frame();
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), kBlue));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Shader \"Test/Broken\" does not compile"), std::string::npos);
}

TEST_F(RenderTest, CapturedFrameSurvivesAPngRoundTrip) {
  AddCamera(kBlue);
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, 5}, red.get());
  const engine::Image& img = Frame();
  const std::string path = ::testing::TempDir() + "render_capture.png";
  const auto written = engine::WritePng(path, img);
  ASSERT_TRUE(written) << written.error();
  const auto back = engine::ReadImageFile(path);
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->width, img.width);
  // PNG is lossless, so the bytes must match exactly, with no tolerance.
  EXPECT_EQ(back->rgba, img.rgba);
  // A failed write comes back as an error value that names the path, so the caller can tell which
  // file it was.
  const auto unwritable = engine::WritePng("/nonexistent-folder/x.png", img);
  ASSERT_FALSE(unwritable);
  EXPECT_NE(unwritable.error().find("/nonexistent-folder/x.png"), std::string::npos) << unwritable.error();
}

TEST_F(RenderTest, WithoutACameraOnlyTheOverlayIsDrawn) {
  auto red = Unlit(kRed);
  AddBox(world(), {0, 0, 5}, red.get());
  auto connection = renderer().AddOverlayDrawer([](engine::Overlay& o) { o.FillRect({0, 0, 10, 10}, kRed); });
  const engine::Image& img = Frame();
  // The box exists, but without a camera it is never drawn, while the overlay needs none.
  EXPECT_EQ(renderer().stats().instances, 0);
  EXPECT_TRUE(Near(img.At(5, 5), kRed));
}

// A level's worth of its own assets and effects, drawn, then gone: the renderer lets go of every
// upload, program, batch, effect list and render target it made for them.
TEST_F(RenderTest, WhatAGoneLevelUsedIsLetGoWithinAFewSweeps) {
  // What stays: a box with a built-in shader's material, a hook blitting the image.
  engine::Camera* cam = AddCamera(kBlue);
  auto kept = Unlit(kBlue);
  AddBox(world(), {0, 3, 5}, kept.get());
  auto* hook = cam->gameObject().AddComponent<BlitHook>();
  // Runs for three sweep intervals, so something last used just after a sweep still meets later
  // ones before the counts are read.
  const auto settle = [&] {
    for (int i = 0; i < 3 * engine::Renderer::kSweepFrames; ++i) world().Step();
    return renderer().resources();
  };
  Frame();
  // The baseline is taken once everything that stays has been drawn and the counts have settled.
  const engine::RendererResources before = settle();

  // Reuses the built-in sources under a new name. It still counts as a program of its own, which
  // the level can then take away with it.
  const engine::Shader* unlit = engine::Shader::Builtin("Unlit");
  auto shader = std::make_unique<engine::Shader>("LevelUnlit", unlit->vertexSource(), unlit->fragmentSource(),
                                                 unlit->properties());
  auto material = std::make_unique<Material>(shader.get());
  engine::Image pixels(2, 2);
  auto texture = std::make_unique<engine::Texture>("level", pixels);
  material->SetTexture("_MainTex", texture.get());
  std::vector<std::uint32_t> indices;
  auto vertices = engine::Mesh::MakeBox(indices);
  auto mesh = std::make_unique<engine::Mesh>("level-box", std::move(vertices), std::move(indices));
  // Its shader is the built-in one that the kept box already uses, so LevelUnlit is the only
  // program the level adds.
  auto effects = Unlit(kRed);
  // Parent of all the level's objects, so destroying it removes them together.
  engine::SceneObject* level = world().Create("Level");
  engine::SceneObject* box = world().Create("Box", level);
  box->transform().SetPosition({0, 0, 5});
  box->AddComponent<MeshRenderer>(*mesh, material.get());
  auto* ps = world().Create("Sparks", level)->AddComponent<engine::ParticleSystem>();
  ps->material = effects.get();
  ps->rateOverTime = 0;
  ps->Emit(3);
  engine::SceneObject* bullet = world().Create("Bullet", level);
  auto* trail = bullet->AddComponent<engine::TrailRenderer>();
  trail->material = effects.get();
  trail->time = 10;
  // Makes the hook take a half-size target, which adds to the render targets while the level runs.
  hook->temporaries = 1;
  for (int i = 0; i < 4; ++i) {
    bullet->transform().SetPosition({i * 0.3f, 0, 6});
    Frame();
  }
  // Read at once, without settling, while everything is still in use.
  const engine::RendererResources during = renderer().resources();
  EXPECT_EQ(during.meshes, before.meshes + 1);
  EXPECT_EQ(during.programs, before.programs + 1);
  EXPECT_EQ(during.textures, before.textures + 1);
  EXPECT_GT(during.batches, before.batches);
  EXPECT_EQ(during.particleGroups, before.particleGroups + 1);
  EXPECT_EQ(during.trailGroups, before.trailGroups + 1);
  EXPECT_GT(during.renderTargets, before.renderTargets);
  EXPECT_GT(during.gl.total(), before.gl.total());

  world().engine().Destroy(level);
  hook->temporaries = 0;
  // The order matters: the level is destroyed and a frame passes first, so no renderer component
  // still refers to the assets when they are freed. The material goes before the shader and
  // texture it points to.
  world().Step();
  mesh.reset();
  material.reset();
  shader.reset();
  texture.reset();
  effects.reset();
  const engine::RendererResources after = settle();
  // Compares the GL object counts as well as the renderer's own lists, so an entry dropped without
  // freeing its GL object would be noticed.
  EXPECT_EQ(after.gl, before.gl);
  EXPECT_EQ(after.meshes, before.meshes);
  EXPECT_EQ(after.programs, before.programs);
  EXPECT_EQ(after.textures, before.textures);
  EXPECT_EQ(after.batches, before.batches);
  EXPECT_EQ(after.particleGroups, before.particleGroups);
  EXPECT_EQ(after.trailGroups, before.trailGroups);
  EXPECT_EQ(after.renderTargets, before.renderTargets);
}
