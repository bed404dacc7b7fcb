// The README's pictures cannot drift: the same moments drawn afresh must look like the copies in
// docs/screenshots (size, not blank, colours overall and per region within a tolerance). When the
// game's look changes on purpose, scripts/screenshots draws them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/Image.h"
#include "tests/screenshots/Screenshots.h"

namespace {

engine::Image Read(const std::string& path) {
  auto image = engine::ReadImageFile(path);
  EXPECT_TRUE(image) << path << ": " << (image ? "" : image.error());
  return image ? std::move(image).value() : engine::Image();
}

}  // namespace

TEST(Screenshots, TheReadmesPicturesAreWhatTheGameDrawsAtTheirMoments) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("throng-screenshots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() { std::filesystem::remove_all(dir); }  // on failures too
  } cleanup{dir};
  auto taken = screenshots::Take(THRONG_SOURCE_DIR "/content", dir.string());
  if (!taken && taken.error().rfind("no window", 0) == 0) GTEST_SKIP() << taken.error();
  ASSERT_TRUE(taken) << taken.error();
  for (const std::string& name : screenshots::Names()) {
    const std::string reference = THRONG_SOURCE_DIR "/docs/screenshots/" + name + ".png";
    const engine::Image fresh = Read((dir / (name + ".png")).string()), kept = Read(reference);
    EXPECT_EQ(screenshots::Compare(screenshots::Summarise(fresh), screenshots::Summarise(kept)), "")
        << name << ": the game no longer draws what " << reference << " shows; run scripts/screenshots";
  }
}

// The check itself: a picture passes against itself and against a lightly changed copy, and fails
// blank, at another size, or against another moment's picture.
TEST(Screenshots, TheCheckToleratesSmallChangesAndRefusesBlankResizedOrOtherScenes) {
  const std::string docs = THRONG_SOURCE_DIR "/docs/screenshots/";
  const engine::Image run = Read(docs + "run.png"), win = Read(docs + "win.png"), menu = Read(docs + "menu.png");
  ASSERT_FALSE(run.empty());
  const screenshots::Signature reference = screenshots::Summarise(run);
  EXPECT_EQ(screenshots::Compare(reference, reference), "");

  engine::Image touched = run;  // a new label colour over a band of the screen, everything a shade brighter
  for (int y = 0; y < touched.height; ++y)
    for (int x = 0; x < touched.width; ++x) {
      engine::Color c = touched.At(x, y);
      if (y > touched.height * 0.85 && x > touched.width / 3 && x < touched.width * 2 / 3) c = {1, 0.8f, 0.1f, 1};
      touched.Set(x, y, {std::min(1.f, c.r + 0.04f), std::min(1.f, c.g + 0.04f), std::min(1.f, c.b + 0.04f), 1});
    }
  EXPECT_EQ(screenshots::Compare(screenshots::Summarise(touched), reference), "");

  EXPECT_NE(screenshots::Compare(screenshots::Summarise(engine::Image(run.width, run.height, {0.2f, 0.4f, 0.8f, 1})), reference), "");
  EXPECT_NE(screenshots::Compare(screenshots::Summarise(engine::Image(run.width / 2, run.height / 2, {0.5f, 0.5f, 0.5f, 1})), reference), "");
  EXPECT_NE(screenshots::Compare(screenshots::Summarise(win), reference), "");
  EXPECT_NE(screenshots::Compare(screenshots::Summarise(menu), reference), "");
}
