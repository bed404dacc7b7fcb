#pragma once
// The renderer's GL objects, made and deleted through one place that counts them by kind, so that
// what a level leaves behind in GL can be seen (a test compares the counts between levels).
// Counts only what goes through here: the debug panel's back-end makes its own.
#include <array>
#include <cstddef>

namespace engine {

enum class GlKind { Program, Shader, Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Query };
inline constexpr std::size_t kGlKinds = 8;

struct GlObjectCounts {
  std::array<int, kGlKinds> live{};
  int operator[](GlKind kind) const { return live[static_cast<std::size_t>(kind)]; }
  int total() const;
  bool operator==(const GlObjectCounts&) const = default;
};

const char* GlKindName(GlKind kind);

class GlObjects {
 public:
  // Each New makes one object (0 when GL could not); each Delete deletes a non-zero `id` and
  // zeroes it, so deleting twice is harmless.
  unsigned NewProgram();
  unsigned NewShader(unsigned type);
  unsigned NewBuffer();
  unsigned NewVertexArray();
  unsigned NewTexture();
  unsigned NewFramebuffer();
  unsigned NewRenderbuffer();
  unsigned NewQuery();
  void Delete(GlKind kind, unsigned& id);

  const GlObjectCounts& counts() const { return counts_; }

 private:
  unsigned Made(GlKind kind, unsigned id);
  GlObjectCounts counts_;
};

}  // namespace engine
