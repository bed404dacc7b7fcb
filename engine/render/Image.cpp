/*
 * Holds RGBA8 pixels in rows from bottom to top and converts between them, float colours and image
 * files. Reading and writing files both reverse the row order, so the rest of the code sees a
 * single orientation. Texture wraps an image and raises a version number whenever the image is
 * replaced.
 */
#include "engine/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {
// Clamps before scaling, so out-of-range colours saturate instead of wrapping around. Rounding
// sends 0.5 to 128 (from 127.5), and At then returns about 0.502.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

Image::Image(int w, int h, Color fill) : width(w), height(h), rgba(static_cast<size_t>(std::max(0, w * h)) * 4) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(x, y, fill);
}

Color Image::At(int x, int y) const {
  // Reads outside the image give the clear colour, and Set ignores writes there, so callers may
  // run over the edges.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Image::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

Result<void> WritePng(const std::string& path, const Image& image) {
  if (image.empty()) return Fail("the image is empty");
  // Rows are stored bottom-up; the file wants them top-down.
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<std::uint8_t> flipped(image.rgba.size());
  // In a three-row image, file row 0 comes from stored row 2.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * row], &image.rgba[static_cast<size_t>(image.height - 1 - y) * row], row);
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, flipped.data(), static_cast<int>(row)))
    return Fail("cannot write " + path);
  return {};
}

Result<Image> ReadImageFile(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces four channels whatever the file holds; n receives the file's own channel
  // count and is not used.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return Fail(path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable image"));
  Image img;
  img.width = w, img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(h - 1 - y) * row], data + static_cast<size_t>(y) * row, row);
  stbi_image_free(data);
  return img;
}

Texture::Texture(std::string name, Image image, TextureFilter filter)
    : DataAsset(std::move(name)), image_(std::move(image)), filter_(filter) {}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  // A holder of the old version number can tell from the difference that its copy is out of date.
  ++version_;
}

}  // namespace engine
