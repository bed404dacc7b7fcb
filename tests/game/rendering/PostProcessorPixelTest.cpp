// The game's vignette and blur shaders (content/assets/render/Shaders.json) through the real
// renderer, on small offscreen images: the vignette leaves the centre and tints the corners, the
// blur softens an edge, and nothing leaks from the pool of temporary targets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/rendering/PostProcessor.h"
#include "tests/engine/render/RenderFixture.h"

using engine::Color;
using testing_support::Near;

namespace {

// Draws a small scene through the renderer with PostProcessor on its camera and judges single
// pixels of the result. SetUp loads the shaders and Scene() builds camera, box and component; a
// test then changes the component's fields and calls Frame() again to see their effect. Pixel
// checks use bounds or tolerances, while the count of temporary targets must come back to exactly
// 0.
class PostProcessorPixels : public testing_support::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself
    // before it touches the world.
    if (IsSkipped()) return;
    std::ifstream in(THRONG_SOURCE_DIR "/content/assets/render/Shaders.json");
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = engine::Content::LoadFiles(world().engine(), world().engine().Get<engine::TypeRegistry>(),
                                             {{"assets/render/Shaders.json", text.str()}});
    ASSERT_TRUE(loaded) << loaded.error().ToString();
    auto& assets = world().engine().assets();
    vignette_ = assets.Find<engine::Shader>("Vignette");
    blur_ = assets.Find<engine::Shader>("Blur");
    ASSERT_TRUE(vignette_ && blur_);
  }
  // A grey camera with a red box filling its middle third.
  PostProcessor* Scene() {
    engine::Camera* cam = AddCamera({0.5f, 0.5f, 0.5f, 1});
    red_ = std::make_unique<engine::Material>(engine::Shader::Builtin("Unlit"));
    red_->SetColor({1, 0, 0, 1});
    engine::SceneObject* box = world().Create("Box");
    box->transform().SetPosition({0, 0, 5});
    box->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, red_.get());
    auto* post = cam->gameObject().AddComponent<PostProcessor>();
    post->VignetteShader = vignette_;
    post->BlurShader = blur_;
    return post;
  }
  // Looked up in the engine's assets, not owned here.
  engine::Shader* vignette_ = nullptr;
  engine::Shader* blur_ = nullptr;
  // Held by the fixture because the box's renderer is given only a plain pointer, and the material
  // has to last while frames are drawn.
  std::unique_ptr<engine::Material> red_;
};

}  // namespace

TEST_F(PostProcessorPixels, VignetteKeepsTheCentreAndTintsTheCornersByPower) {
  PostProcessor* post = Scene();
  // Blue makes the tint measurable: the grey background has equal channels, so there blue minus
  // red is 0 until the vignette adds to it.
  post->VignetteColor = {0, 0, 1, 1};
  engine::LogCapture log;
  post->VignettePower = 0;
  const Color cornerPlain = Frame().At(1, 1);
  EXPECT_TRUE(Near(cornerPlain, {0.5f, 0.5f, 0.5f, 1})) << "power 0 leaves the image as it is: " << cornerPlain;

  post->VignettePower = 1;
  const engine::Image& img = Frame();
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), {1, 0, 0, 1})) << img.At(kWidth / 2, kHeight / 2);
  const Color corner = img.At(1, 1);
  EXPECT_GT(corner.b, 0.8f) << corner;
  EXPECT_LT(corner.r, 0.2f) << corner;
  // The middle of the left side lies nearer the centre than the corner does, so its tint must be
  // visible but weaker.
  const Color edge = img.At(1, kHeight / 2);
  EXPECT_GT(edge.b - edge.r, 0.05f) << "the sides less than the corners: " << edge;
  EXPECT_LT(edge.b - edge.r, corner.b - corner.r) << edge;
  EXPECT_EQ(renderer().temporaryTargetsInUse(), 0);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(PostProcessorPixels, BlurSoftensTheBoxEdgeAtHalfSize) {
  PostProcessor* post = Scene();
  // Without the vignette the background stays plain grey, and a change beside the box can come
  // only from the blur.
  post->VignetteEnabled = false;
  const engine::Image& sharp = Frame();
  // The first grey pixel left of the box on the middle row.
  int edge = kWidth / 2;
  while (edge > 0 && sharp.At(edge, kHeight / 2).g < 0.25f) --edge;
  // Shows that the search stopped at the box and did not run out at the image border; it also
  // keeps edge - 1 inside the image.
  ASSERT_GT(edge, 2);
  // This pixel must be pure grey before the blur, since the same one is read again afterwards.
  ASSERT_TRUE(Near(sharp.At(edge - 1, kHeight / 2), {0.5f, 0.5f, 0.5f, 1}));

  post->BlurEnabled = true;
  post->BlurRadius = 4;
  post->BlurTextureResolutionDivider = 2;
  engine::LogCapture log;
  const engine::Image& soft = Frame();
  const Color outside = soft.At(edge - 1, kHeight / 2);
  // The pixel had 0.5 red. Above 0.55 some of the box has spread into it; below 0.95 it is still a
  // mixture and not part of the box.
  EXPECT_GT(outside.r, 0.55f) << "red bleeds out: " << outside;
  EXPECT_LT(outside.r, 0.95f) << outside;
  EXPECT_TRUE(Near(soft.At(1, 1), {0.5f, 0.5f, 0.5f, 1})) << "far from the box it stays grey";
  EXPECT_TRUE(Near(soft.At(kWidth / 2, kHeight / 2), {1, 0, 0, 1}, 0.05f)) << soft.At(kWidth / 2, kHeight / 2);
  EXPECT_EQ(renderer().temporaryTargetsInUse(), 0);
  EXPECT_TRUE(log.Errors().empty());
}
