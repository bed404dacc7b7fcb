#pragma once
// Images on the CPU: RGBA8 pixels with the origin at the bottom-left (as GL reads them back),
// textures built from them, and PNG files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom to top

  Image() = default;
  Image(int w, int h, Color fill = Color::Clear());
  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y), origin bottom-left, as 0..1 colour.
  Color At(int x, int y) const;
  void Set(int x, int y, Color c);
};

// Writes a PNG (top row first, as viewers expect).
Result<void> WritePng(const std::string& path, const Image& image);
// Reads a PNG or JPEG into RGBA8.
Result<Image> ReadImageFile(const std::string& path);

enum class TextureFilter { Linear, Nearest };

// A texture asset: pixels the renderer uploads on first use and again after each change.
class Texture : public DataAsset {
 public:
  Texture() = default;
  Texture(std::string name, Image image, TextureFilter filter = TextureFilter::Linear);
  const Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  TextureFilter filter() const { return filter_; }
  void SetImage(Image image);
  std::uint32_t version() const { return version_; }

 private:
  Image image_;
  TextureFilter filter_ = TextureFilter::Linear;
  std::uint32_t version_ = 1;
};

}  // namespace engine
