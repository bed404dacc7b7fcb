#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/ui/Palette.h"

namespace engine::ui {

const std::vector<std::uint8_t>& Sprite::pixels() const {
  if (rgba.empty() && paint) rgba = paint().rgba;
  return rgba;
}

int SpriteSet::Add(Sprite sprite) {
  ++generation_;
  const int at = Find(sprite.name);
  if (at < 0) {
    sprites_.push_back(std::move(sprite));
    return size() - 1;
  }
  sprite.version = sprites_[static_cast<size_t>(at)].version + 1;
  sprites_[static_cast<size_t>(at)] = std::move(sprite);
  return at;
}

int SpriteSet::Find(std::string_view name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Drawing sprites from signed distances: each shape is a function giving, for a pixel centre, the
// distance to its edge in pixels (negative inside), painted anti-aliased over what lies beneath.

namespace {

using Shape = std::function<float(Vector2)>;

float RoundBox(Vector2 p, Vector2 center, Vector2 half, float radius) {
  const Vector2 q = glm::abs(p - center) - (half - Vector2(radius));
  return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float Capsule(Vector2 p, Vector2 a, Vector2 b, float radius) {
  const Vector2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - radius;
}

// Exact distance to a closed polygon (winding test for the sign).
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float sign = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vector2 e = v[j] - v[i], w = p - v[i];
    const Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// Set while the built-in sprites are only measured: their painters keep no pixels and paint none.
thread_local bool t_measuring = false;

class Painter {
 public:
  Painter(int width, int height)
      : w_(width), h_(height), px_(t_measuring ? 0 : static_cast<size_t>(width * height), Vector4(0)) {}

  // Fills the shape; `soft` widens the anti-aliased edge (a blurred shadow).
  void Fill(const Shape& shape, Color c, float soft = 1) { FillWithin(0, 0, w_, h_, shape, c, soft); }
  // The same, looking only at the pixels of a box (a small feature on a large sprite).
  void FillWithin(int x0, int y0, int x1, int y1, const Shape& shape, Color c, float soft = 1) {
    if (px_.empty()) return;
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) {
        const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        Over(x, y, c, std::clamp(0.5f - d / soft, 0.f, 1.f));
      }
  }
  // Fills the shape with an outline of `width` pixels inside its edge.
  void FillOutlined(const Shape& shape, Color fill, Color outline, float width) {
    Fill(shape, outline);
    Fill([&](Vector2 p) { return shape(p) + width; }, fill);
  }

  Sprite Finish(std::string_view name, Vector4 border = Vector4(0)) const {
    Sprite s;
    s.name = std::string(name);
    s.width = w_;
    s.height = h_;
    s.border = border;
    s.rgba.resize(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
      const Vector4& p = px_[i];
      const float a = p.w;
      const Vector3 straight = a > 0 ? Vector3(p) / a : Vector3(0);
      for (int k = 0; k < 3; ++k) s.rgba[i * 4 + k] = ToByte(straight[k]);
      s.rgba[i * 4 + 3] = ToByte(a);
    }
    return s;
  }

 private:
  static std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
  void Over(int x, int y, Color c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0) return;
    Vector4& p = px_[static_cast<size_t>(y * w_ + x)];
    p = Vector4(c.r * a, c.g * a, c.b * a, a) + p * (1 - a);  // premultiplied "over"
  }

  int w_, h_;
  std::vector<Vector4> px_;  // premultiplied
};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kEdge{0.86f, 0.87f, 0.90f, 1};  // a faint rim, so white panels read on white
constexpr Color kLip{0.74f, 0.75f, 0.79f, 1};   // the pill's lower lip: a darker shade of the tint

Sprite MakePanel() {
  Painter p(64, 64);
  p.FillOutlined([](Vector2 q) { return RoundBox(q, {32, 32}, {32, 32}, 24); }, kWhite, kEdge, 2);
  return p.Finish(sprites::kPanel, {26, 26, 26, 26});
}

Sprite MakePill() {
  Painter p(128, 72);
  p.Fill([](Vector2 q) { return RoundBox(q, {64, 39}, {63, 33}, 33); }, kLip);
  p.Fill([](Vector2 q) { return RoundBox(q, {64, 33}, {63, 32}, 32); }, kWhite);
  return p.Finish(sprites::kPill, {34, 38, 34, 34});
}

Sprite MakeCircle() {
  Painter p(64, 64);
  p.Fill([](Vector2 q) { return glm::length(q - Vector2(32, 32)) - 31; }, kWhite);
  return p.Finish(sprites::kCircle);
}

Sprite MakeHand() {
  Painter p(128, 128);
  const Shape hand = [](Vector2 q) {
    float d = RoundBox(q, {64, 88}, {26, 24}, 14);                 // palm
    d = std::min(d, Capsule(q, {54, 20}, {54, 72}, 11));          // index finger, pointing up
    d = std::min(d, Capsule(q, {71, 62}, {71, 72}, 10));          // folded fingers
    d = std::min(d, Capsule(q, {85, 66}, {85, 78}, 9));
    d = std::min(d, Capsule(q, {36, 86}, {25, 70}, 9));           // thumb
    return d;
  };
  p.FillOutlined(hand, kWhite, palette::kInk, 5);
  return p.Finish(sprites::kHand);
}

Sprite MakeArrow() {
  Painter p(96, 96);
  const std::vector<Vector2> head{{48, 10}, {84, 48}, {12, 48}};
  const Shape arrow = [&](Vector2 q) {
    const float tip = Polygon(q, head) - 4;  // rounded corners
    return std::min(tip, RoundBox(q, {48, 66}, {14, 24}, 5));
  };
  p.FillOutlined(arrow, kWhite, palette::kInk, 4);
  return p.Finish(sprites::kArrow);
}

// Icons: white shapes on transparency, for a tinted round button beneath.

Sprite MakeGear() {
  Painter p(128, 128);
  const Vector2 c{64, 64};
  const Shape gear = [c](Vector2 q) {
    const Vector2 d = q - c;
    float s = glm::length(d) - 36;  // the wheel
    for (int k = 0; k < 8; ++k) {    // eight teeth, each a rounded box turned about the centre
      const float a = static_cast<float>(k) * 0.785398f;
      const Vector2 r{d.x * std::cos(a) + d.y * std::sin(a), -d.x * std::sin(a) + d.y * std::cos(a)};
      s = std::min(s, RoundBox(r, {0, 44}, {10, 13}, 4));
    }
    return std::max(s, 17 - glm::length(d));  // the hole
  };
  p.Fill(gear, kWhite);
  return p.Finish(sprites::kGear);
}

Sprite MakeMute() {
  Painter p(128, 128);
  const std::vector<Vector2> cone{{22, 50}, {42, 50}, {66, 28}, {66, 100}, {42, 78}, {22, 78}};
  const Shape speaker = [&](Vector2 q) { return Polygon(q, cone) - 3; };
  const Shape cross = [](Vector2 q) {
    return std::min(Capsule(q, {80, 48}, {108, 80}, 6), Capsule(q, {80, 80}, {108, 48}, 6));
  };
  p.Fill(speaker, kWhite);
  p.Fill(cross, kWhite);
  return p.Finish(sprites::kMute);
}

Sprite MakeVibration() {
  Painter p(128, 128);
  const Shape phone = [](Vector2 q) {
    const float body = RoundBox(q, {64, 64}, {22, 38}, 8);
    return std::max(body, -RoundBox(q, {64, 60}, {14, 26}, 3));  // the screen left open
  };
  const Shape marks = [](Vector2 q) {
    float d = Capsule(q, {30, 44}, {30, 84}, 4.5f);
    d = std::min(d, Capsule(q, {16, 54}, {16, 74}, 4.5f));
    d = std::min(d, Capsule(q, {98, 44}, {98, 84}, 4.5f));
    return std::min(d, Capsule(q, {112, 54}, {112, 74}, 4.5f));
  };
  p.Fill(phone, kWhite);
  p.Fill(marks, kWhite);
  return p.Finish(sprites::kVibration);
}

Sprite MakeCross() {
  Painter p(96, 96);
  p.Fill([](Vector2 q) { return std::min(Capsule(q, {24, 24}, {72, 72}, 8), Capsule(q, {24, 72}, {72, 24}, 8)); },
         kWhite);
  return p.Finish(sprites::kCross);
}

// ---------------------------------------------------------------------------------------------
// Faces for reactions: a yellow disc with a warm rim, and features from discs, ovals and arcs.
// Painter coordinates run downwards, so a smile is the lower part of a circle.

float Oval(Vector2 p, Vector2 center, Vector2 radii) {
  const float k = glm::length((p - center) / radii);
  return (k - 1) * std::min(radii.x, radii.y);
}

// A stroke of `halfWidth` along the arc of a circle (`radius` about `center`) that spans
// `halfAperture` radians either side of the direction `midAngle` (0: right, pi/2: down).
float Arc(Vector2 p, Vector2 center, float radius, float midAngle, float halfAperture, float halfWidth) {
  const Vector2 q = p - center;
  float off = std::atan2(q.y, q.x) - midAngle;
  off = std::remainder(off, 2 * 3.14159265f);
  if (std::abs(off) <= halfAperture) return std::abs(glm::length(q) - radius) - halfWidth;
  const float end = midAngle + (off > 0 ? halfAperture : -halfAperture);
  return glm::length(q - radius * Vector2(std::cos(end), std::sin(end))) - halfWidth;
}

constexpr int kFace = 96;
constexpr float kPi = 3.14159265f;
constexpr Color kFaceFill{1.00f, 0.82f, 0.22f, 1};
constexpr Color kFaceRim{0.93f, 0.58f, 0.12f, 1};
constexpr Color kFeature{0.36f, 0.20f, 0.08f, 1};
constexpr Color kMouth{0.62f, 0.16f, 0.14f, 1};
constexpr Color kBlush{1.00f, 0.52f, 0.45f, 0.55f};
constexpr Color kTear{0.36f, 0.68f, 1.00f, 1};

Painter FaceBase() {
  Painter p(kFace, kFace);
  p.FillOutlined([](Vector2 q) { return glm::length(q - Vector2(48, 48)) - 46; }, kFaceFill, kFaceRim, 4);
  return p;
}

// Feature helpers fill only the box around the feature.
void Feature(Painter& p, Vector2 center, float reach, const Shape& shape, Color c) {
  p.FillWithin(static_cast<int>(center.x - reach), static_cast<int>(center.y - reach),
               static_cast<int>(center.x + reach) + 1, static_cast<int>(center.y + reach) + 1, shape, c);
}
void DotEyes(Painter& p, float y) {
  for (float x : {34.f, 62.f})
    Feature(p, {x, y}, 10, [x, y](Vector2 q) { return Oval(q, {x, y}, {5.5f, 8}); }, kFeature);
}
// Closed, happy eyes: little arches.
void ArchEyes(Painter& p) {
  for (float x : {34.f, 62.f})
    Feature(p, {x, 38}, 12, [x](Vector2 q) { return Arc(q, {x, 42}, 8, -kPi / 2, 1.1f, 2.6f); }, kFeature);
}
// An open, laughing mouth: the lower half of a disc.
void OpenSmile(Painter& p) {
  Feature(p, {48, 64}, 26, [](Vector2 q) { return std::max(glm::length(q - Vector2(48, 56)) - 24, 56 - q.y); }, kMouth);
}

Sprite MakeFaceHappy() {
  Painter p = FaceBase();
  DotEyes(p, 38);
  Feature(p, {48, 56}, 30, [](Vector2 q) { return Arc(q, {48, 46}, 24, kPi / 2, 0.95f, 3.2f); }, kFeature);
  return p.Finish(sprites::kFaceHappy);
}

Sprite MakeFaceGrin() {
  Painter p = FaceBase();
  ArchEyes(p);
  OpenSmile(p);
  return p.Finish(sprites::kFaceGrin);
}

Sprite MakeFaceLaugh() {
  Painter p = FaceBase();
  ArchEyes(p);
  OpenSmile(p);
  for (float x : {22.f, 74.f})
    Feature(p, {x, 56}, 10, [x](Vector2 q) { return Oval(q, {x, 56}, {8, 5}); }, kBlush);
  return p.Finish(sprites::kFaceLaugh);
}

Sprite MakeFaceSad() {
  Painter p = FaceBase();
  DotEyes(p, 40);
  Feature(p, {48, 70}, 22, [](Vector2 q) { return Arc(q, {48, 82}, 18, -kPi / 2, 0.9f, 3.2f); }, kFeature);
  // A tear under the right eye: a disc drawn into a point at the top.
  Feature(p, {66, 56}, 10, [](Vector2 q) { return std::min(glm::length(q - Vector2(66, 58)) - 5, Capsule(q, {66, 50}, {66, 57}, 2.5f)); },
          kTear);
  return p.Finish(sprites::kFaceSad);
}

Sprite MakeFaceShocked() {
  Painter p = FaceBase();
  DotEyes(p, 42);
  for (float x : {34.f, 62.f})  // raised brows
    Feature(p, {x, 24}, 12, [x](Vector2 q) { return Arc(q, {x, 32}, 10, -kPi / 2, 0.7f, 2.4f); }, kFeature);
  Feature(p, {48, 68}, 14, [](Vector2 q) { return Oval(q, {48, 68}, {8, 11}); }, kMouth);
  return p.Finish(sprites::kFaceShocked);
}

// The coin, in its own gold.
Sprite MakeCoin() {
  Painter p(64, 64);
  const Vector2 c{32, 32};
  const auto disc = [c](float r) { return [c, r](Vector2 q) { return glm::length(q - c) - r; }; };
  p.Fill(disc(31), {0.80f, 0.50f, 0.04f, 1});  // rim
  p.Fill(disc(27), palette::kAccent);           // face
  p.Fill([&](Vector2 q) { return std::abs(glm::length(q - c) - 21) - 1.2f; }, {0.90f, 0.60f, 0.07f, 1});
  std::vector<Vector2> star;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707963f + static_cast<float>(i) * 0.62831853f;
    const float r = i % 2 == 0 ? 14.f : 6.f;
    star.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
  }
  p.Fill([&](Vector2 q) { return Polygon(q, star) - 0.8f; }, {0.88f, 0.56f, 0.05f, 1});
  p.Fill([](Vector2 q) { return Capsule(q, {19, 22}, {26, 15}, 3.5f); }, {1, 1, 1, 0.7f});  // shine
  return p.Finish(sprites::kCoin);
}

}  // namespace

void AddBuiltInSprites(SpriteSet& set) {
  // Painting all of them took a fifth of a physics test's time (every engine makes its set) and
  // held 0.6 MB of pixels that a headless game never reads.
  for (Sprite (*make)() : {&MakePanel, &MakePill, &MakeCircle, &MakeHand, &MakeArrow, &MakeGear, &MakeMute,
                           &MakeVibration, &MakeCross, &MakeFaceHappy, &MakeFaceGrin, &MakeFaceLaugh, &MakeFaceSad,
                           &MakeFaceShocked, &MakeCoin}) {
    t_measuring = true;
    Sprite s = make();
    t_measuring = false;
    s.paint = make;
    set.Add(std::move(s));
  }
}

}  // namespace engine::ui
