// The built-in sprites: known by name and size at once, their pixels drawn when first asked for.
#include <gtest/gtest.h>

#include "engine/ui/Sprites.h"

namespace {

using engine::ui::Sprite;
using engine::ui::SpriteSet;
namespace sprites = engine::ui::sprites;

TEST(Sprites, BuiltInsHaveTheirSizesAtOnceAndTheirPixelsWhenAskedFor) {
  SpriteSet set;
  engine::ui::AddBuiltInSprites(set);
  ASSERT_GE(set.size(), 15);
  for (int i = 0; i < set.size(); ++i) {
    const Sprite& s = set.at(i);
    EXPECT_GT(s.width, 0) << s.name;
    EXPECT_GT(s.height, 0) << s.name;
    EXPECT_TRUE(s.rgba.empty()) << s.name << " holds pixels before anything draws it";
  }
  EXPECT_TRUE(set.at(set.Find(sprites::kPanel)).sliced());

  // The circle: opaque white in its middle, clear in its corner.
  const Sprite& circle = set.at(set.Find(sprites::kCircle));
  const std::vector<std::uint8_t>& px = circle.pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(circle.width * circle.height * 4));
  auto at = [&](int x, int y) { return &px[static_cast<size_t>((y * circle.width + x) * 4)]; };
  const std::uint8_t* middle = at(circle.width / 2, circle.height / 2);
  EXPECT_EQ(middle[0], 255);
  EXPECT_EQ(middle[3], 255);
  EXPECT_EQ(at(0, 0)[3], 0);

  // A sprite given its pixels keeps them.
  Sprite own;
  own.name = "Dot";
  own.width = own.height = 1;
  own.rgba = {1, 2, 3, 4};
  EXPECT_EQ(set.at(set.Add(own)).pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

}  // namespace
