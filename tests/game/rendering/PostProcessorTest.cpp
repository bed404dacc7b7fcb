// PostProcessor's frame without a GL context: a recording Graphics shows which temporary images
// it takes and releases, what it blits with which values, and the vignette's easing.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTargets.h"
#include "game/rendering/PostProcessor.h"
#include "tests/support/GameWorld.h"

using engine::RenderTexture;
using engine::Vector4;

namespace {

// Stands in for the renderer: it hands out temporary images, notes each release and keeps every
// blit in order, so a frame can be checked as a list of steps. Fixture::Render() passes a new
// recorder to OnRenderImage, checks the rules common to all frames and returns the recording for
// the test's own checks. The later tests leave the recorder aside and step the world to watch the
// vignette's easing, the random offset and DepthTexture.
struct RecordingGraphics : engine::Graphics {
  struct Blit {
    const RenderTexture* from;
    const RenderTexture* to;
    engine::Material* material;
    // Copied at the time of the blit: both blur passes share one material, so reading it after the
    // frame would show only the last direction.
    Vector4 dir;
  };
  // A deque keeps its elements in place when it grows at the end, so the pointers handed out stay
  // valid; a vector could move them.
  std::deque<RenderTexture> targets;
  std::vector<const RenderTexture*> out;  // taken and not yet released
  std::vector<std::pair<int, int>> sizes;
  std::vector<Blit> blits;
  int releasedTwice = 0;

  RenderTexture* GetTemporary(int w, int h) override {
    targets.emplace_back(w, h);
    sizes.emplace_back(w, h);
    out.push_back(&targets.back());
    return &targets.back();
  }
  // An image that is not currently out, whether released before or never taken, is counted here,
  // and Render() expects that count to be 0.
  void ReleaseTemporary(RenderTexture* t) override {
    auto it = std::find(out.begin(), out.end(), t);
    if (it == out.end()) ++releasedTwice;
    else out.erase(it);
  }
  void Blit(const RenderTexture& from, RenderTexture& to, engine::Material* m) override {
    blits.push_back({&from, &to, m, m ? m->GetVector(PostProcessor::ShaderUniforms::BlurDir) : Vector4{}});
  }
};

struct Fixture {
  testing_support::GameWorld world;
  engine::Shader vignette{"Vignette", "", ""};
  engine::Shader blur{"Blur", "", ""};
  PostProcessor* post = world.Create("Camera")->AddComponent<PostProcessor>();
  // Odd sizes, so that halving them shows the rounding.
  RenderTexture source{1001, 601}, destination{1001, 601};

  RecordingGraphics Render() {
    RecordingGraphics g;
    post->OnRenderImage(g, source, destination);
    EXPECT_TRUE(g.out.empty()) << "every temporary image is released in the frame";
    EXPECT_EQ(g.releasedTwice, 0);
    // Whatever passes ran, the last blit has to fill the destination.
    EXPECT_EQ(g.blits.back().to, &destination);
    return g;
  }
};

}  // namespace

TEST(PostProcessor, BothPassesOffCopyTheSourceWithoutATemporaryImage) {
  Fixture f;
  f.post->VignetteEnabled = false;
  const RecordingGraphics g = f.Render();
  EXPECT_TRUE(g.sizes.empty());
  ASSERT_EQ(g.blits.size(), 1u);
  EXPECT_EQ(g.blits[0].from, &f.source);
  EXPECT_EQ(g.blits[0].material, nullptr);
}

TEST(PostProcessor, VignetteThenBlurAtTheDividedSizeWithTheirValues) {
  Fixture f;
  f.post->VignetteShader = &f.vignette;
  f.post->BlurShader = &f.blur;
  f.post->BlurEnabled = true;
  f.post->BlurRadius = 3;
  f.post->BlurTextureResolutionDivider = 2;
  f.post->VignetteCenter = {0.1f, -0.2f};
  f.post->VignetteColor = {1, 0, 0, 1};
  const RecordingGraphics g = f.Render();
  using Size = std::pair<int, int>;
  // The vignette's image has the full size. The blur's two are divided by 2 and rounded down: 1001
  // / 2 = 500.5 gives 500, and 601 / 2 gives 300.
  EXPECT_EQ(g.sizes, (std::vector<Size>{{1001, 601}, {500, 300}, {500, 300}}));
  ASSERT_EQ(g.blits.size(), 4u);
  const RenderTexture* v = &g.targets[0];
  const RenderTexture* h = &g.targets[1];
  // Taken last but written first: the vertical pass fills it, and the horizontal pass reads it
  // back into the image taken before it.
  const RenderTexture* w = &g.targets[2];
  EXPECT_EQ(g.blits[0].from, &f.source);
  EXPECT_EQ(g.blits[0].to, v);
  engine::Material* vm = g.blits[0].material;
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(vm->shader(), &f.vignette);
  // The test never sets the power; 0.5 is the component's initial value.
  EXPECT_FLOAT_EQ(vm->GetFloat("_VignettePower"), 0.5f);
  EXPECT_EQ(vm->GetVector("_VignetteCenter"), (Vector4{0.1f, -0.2f, 0, 0}));
  EXPECT_EQ(vm->GetColor("_VignetteColor"), (engine::Color{1, 0, 0, 1}));
  // Vertical into W, then horizontal into H, which goes out.
  EXPECT_EQ(g.blits[1].from, v);
  EXPECT_EQ(g.blits[1].to, w);
  EXPECT_EQ(g.blits[1].dir, (Vector4{0, 1, 0, 0}));
  EXPECT_EQ(g.blits[2].from, w);
  EXPECT_EQ(g.blits[2].to, h);
  EXPECT_EQ(g.blits[2].dir, (Vector4{1, 0, 0, 0}));
  EXPECT_EQ(g.blits[2].material->shader(), &f.blur);
  EXPECT_FLOAT_EQ(g.blits[2].material->GetFloat("_Radius"), 3);
  EXPECT_EQ(g.blits[3].from, h);
  EXPECT_EQ(g.blits[3].material, nullptr);

  // A second frame must reuse both materials, so the count stays at 2 instead of reaching 4.
  f.Render();
  EXPECT_EQ(f.post->Materials.size(), 2u) << "each pass makes its material once";
}

TEST(PostProcessor, DividerAndRadiusAreClampedOnlyWhenTheBlurRuns) {
  struct Case {
    float divider, radius;
    int expectedTemporaries;
    float dividerAfter, radiusAfter;
    // Expected width of the first temporary image; not read in the cases that expect none.
    int width;
  };
  const Case cases[] = {
      {0.5f, 2, 2, 1, 2, 1001},  // raised to 1: full size
      {0.5f, 0, 0, 0.5f, 0, 0},  // radius 0: no blur, nothing clamped
      {-1, -3, 0, -1, -3, 0},    // a negative radius skips the blur too
      {5000, 1, 2, 5000, 1, 1},  // a target keeps at least one pixel
  };
  for (const Case& c : cases) {
    Fixture f;
    f.post->VignetteEnabled = false;
    f.post->BlurEnabled = true;
    f.post->BlurShader = &f.blur;
    f.post->BlurTextureResolutionDivider = c.divider;
    f.post->BlurRadius = c.radius;
    const RecordingGraphics g = f.Render();
    ASSERT_EQ(static_cast<int>(g.sizes.size()), c.expectedTemporaries) << c.divider << " " << c.radius;
    // The clamp is written back to the public field, so 0.5 reads as 1 afterwards. 5000 stays as
    // it is, and only the size is held up: 1001 / 5000 is below one pixel and becomes 1.
    EXPECT_EQ(f.post->BlurTextureResolutionDivider, c.dividerAfter);
    EXPECT_EQ(f.post->BlurRadius, c.radiusAfter);
    if (c.expectedTemporaries) {
      EXPECT_EQ(g.sizes[0].first, c.width);
    }
  }
}

TEST(PostProcessor, MissingShadersCopyAndSayWhyEveryFrame) {
  Fixture f;
  f.post->BlurEnabled = true;
  engine::LogCapture log;
  for (int frame = 0; frame < 2; ++frame) {
    const RecordingGraphics g = f.Render();
    // The passes still run without their shaders, as plain copies, so the picture reaches the
    // destination unchanged.
    ASSERT_EQ(g.blits.size(), 3u);
    for (const auto& b : g.blits) EXPECT_EQ(b.material, nullptr);
  }
  // One message per frame for each shader, over two frames.
  EXPECT_EQ(log.Count("Vignette shader missing"), 2u);
  EXPECT_EQ(log.Count("Blur shader missing"), 2u);
  EXPECT_TRUE(f.post->Materials.empty());
}

TEST(PostProcessor, DisablingDestroysTheMaterialsAndTheNextUseMakesNewOnes) {
  Fixture f;
  f.post->VignetteShader = &f.vignette;
  f.Render();
  ASSERT_EQ(f.post->Materials.size(), 1u);
  // A Ref notices the destruction itself. Comparing addresses would not do, as a new material may
  // be placed where the old one was.
  engine::Ref<engine::Material> first(f.post->Materials[0].get());
  f.post->SetEnabled(false);
  f.world.Step();
  EXPECT_TRUE(f.post->Materials.empty());
  EXPECT_TRUE(first.expired());
  f.post->SetEnabled(true);
  f.world.Step();
  const RecordingGraphics g = f.Render();
  ASSERT_EQ(f.post->Materials.size(), 1u);
  EXPECT_EQ(g.blits[0].material, f.post->Materials[0].get());
}

TEST(PostProcessor, VignettePowerEasesTowardTheClampedTarget) {
  Fixture f;
  f.world.Step(30);
  EXPECT_EQ(f.post->VignettePower, 0.5f) << "smooth speed 0: the power never changes";

  f.post->SetVignettePowerTarget(3);  // clamped to 1
  f.post->SetVignetteSmoothSpeed(6);
  f.world.Step();
  // One step of 1/60 s at speed 6 gives a factor of 0.1, so the power goes from 0.5 to 0.55. With
  // the target left at 3 it would reach 0.75.
  EXPECT_NEAR(f.post->VignettePower, 0.5f + 0.5f * 0.1f, 1e-5f) << "lerp by dt * speed";
  // Each step leaves 0.9 of the distance, so after 120 more the remaining 0.45 has shrunk to about
  // 0.0000015.
  f.world.Step(120);
  EXPECT_NEAR(f.post->VignettePower, 1, 1e-4f);
  // 1000 / 60 is about 16.7; used unclamped, it would throw the power far past the target.
  f.post->SetVignetteSmoothSpeed(1000);  // factor clamped to 1: lands in one frame
  f.post->SetVignettePowerTarget(0.25f);
  f.world.Step();
  EXPECT_FLOAT_EQ(f.post->VignettePower, 0.25f);
}

TEST(PostProcessor, TheRandomOffsetIsRedrawnEveryTenthOfASecondAndTheVariationStaysOff) {
  Fixture f;
  // Steps of 0.04 s put the tenth of a second clearly between two frames, at 0.08 and 0.12 s, so
  // rounding cannot shift the redraw.
  f.world.SetDt(0.04f);
  f.world.Step();
  const float first = f.post->currentRandomNumber();
  EXPECT_GE(first, -0.5f);
  EXPECT_LE(first, 0.5f);
  f.world.Step(2);  // 0.08 s since the draw
  EXPECT_EQ(f.post->currentRandomNumber(), first);
  f.world.Step();  // 0.12 s
  EXPECT_NE(f.post->currentRandomNumber(), first);

  f.post->ActivePowerVariation(true);
  EXPECT_FALSE(f.post->powerVariation()) << "the argument is not read";
}

// DepthTexture asks its own camera for the scene's depth before the first frame, and only its own.
TEST(DepthTexture, AsksItsCameraForTheSceneDepthBeforeTheFirstFrame) {
  testing_support::GameWorld world;
  auto* own = world.Create("Camera")->AddComponent<engine::Camera>();
  // A second camera, to show that the request goes to the one on the same object and not to
  // whichever the world has.
  auto* other = world.Create("Other Camera")->AddComponent<engine::Camera>();
  own->gameObject().AddComponent<DepthTexture>();
  EXPECT_EQ(own->depthTextureMode, engine::DepthTextureMode::None);
  world.Step();
  EXPECT_EQ(own->depthTextureMode, engine::DepthTextureMode::Depth);
  EXPECT_EQ(other->depthTextureMode, engine::DepthTextureMode::None);
  // A DepthTexture on an object without a camera does nothing (and does not fail).
  world.Create("Empty")->AddComponent<DepthTexture>();
  world.Step();
}
