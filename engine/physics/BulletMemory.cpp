#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace engine::physics_detail {
namespace {

// Every block follows a header that names where it sits. Recycled blocks are (class + 1) * 16
// bytes and live in slabs of 64 of one class, handed out lowest first: the live ones stay packed
// together (the tree's nodes are walked every step), where a plain free list scatters them.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kRecycledBulletBlock / kGrain;
constexpr std::uint32_t kDirect = 0xffffffffu;  // not recycled: back to the heap when freed
constexpr std::uint32_t kMark = 0x6b1e3a5du;    // tells a block of ours from any other
constexpr int kSlabBlocks = 64;

struct Slab;
struct Header {
  void* owner;  // the slab, or the heap block of a direct one
  std::uint32_t index;
  std::uint32_t mark;
};
constexpr std::size_t kHeader = 16;
static_assert(sizeof(Header) == kHeader && kHeader % alignof(std::max_align_t) == 0);

struct Slab {
  std::uint64_t freeBits = ~std::uint64_t{0};
  std::uint32_t sizeClass = 0;
  std::uint32_t number = 0;  // its place in its class's list
  unsigned char* blocks = nullptr;
};

// Shared by every thread (Bullet's contact tests may run on the physics workers); never
// destroyed, since Bullet objects may be freed by other objects' destructors at exit.
struct Lists {
  std::mutex lock;
  std::vector<Slab*> slabs[kClasses];
  std::size_t firstFree[kClasses]{};  // no slab before this one has a free block
};
Lists& lists() {
  static Lists* const l = new Lists;
  return *l;
}

Header& HeaderOf(void* block) { return *reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - kHeader); }

void* Direct(std::size_t size, std::size_t alignment) {
  if (alignment < kGrain) alignment = kGrain;
  void* heap = ::operator new(size + kHeader + alignment - 1, std::nothrow);
  if (!heap) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(heap) + kHeader;
  void* block = reinterpret_cast<void*>((start + alignment - 1) & ~(std::uintptr_t{alignment} - 1));
  HeaderOf(block) = {heap, kDirect, kMark};
  return block;
}

void* BulletAllocate(std::size_t size, int alignment) { return AllocateBulletBlock(size, alignment); }
void BulletFree(void* block) { FreeBulletBlock(block); }

}  // namespace

void* AllocateBulletBlock(std::size_t size, int alignment) {
  const auto align = static_cast<std::size_t>(alignment > 0 ? alignment : 1);
  if (size > kRecycledBulletBlock || align > alignof(std::max_align_t)) return Direct(size, align);
  const std::size_t c = size == 0 ? 0 : (size - 1) / kGrain;
  const std::size_t stride = kHeader + (c + 1) * kGrain;
  Lists& l = lists();
  std::lock_guard guard(l.lock);
  std::vector<Slab*>& slabs = l.slabs[c];
  std::size_t n = l.firstFree[c];
  while (n < slabs.size() && slabs[n]->freeBits == 0) ++n;
  l.firstFree[c] = n;
  if (n == slabs.size()) {
    auto* blocks = static_cast<unsigned char*>(::operator new(stride * kSlabBlocks, std::nothrow));
    if (!blocks) return nullptr;
    auto* slab = new Slab{~std::uint64_t{0}, static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(n), blocks};
    slabs.push_back(slab);
  }
  Slab& slab = *slabs[n];
  const int i = std::countr_zero(slab.freeBits);
  slab.freeBits &= slab.freeBits - 1;
  void* block = slab.blocks + static_cast<std::size_t>(i) * stride + kHeader;
  HeaderOf(block) = {&slab, static_cast<std::uint32_t>(i), kMark};
  return block;
}

void FreeBulletBlock(void* block) {
  if (!block) return;
  const Header& h = HeaderOf(block);
  if (h.mark != kMark) {
    // Bullet allocated it before its allocator was routed here: a fault in the start-up order.
    std::fputs("Bullet freed a block its allocator did not make here; Bullet was used before its memory was set up.\n",
               stderr);
    std::abort();
  }
  if (h.index == kDirect) {
    ::operator delete(h.owner);
    return;
  }
  auto* slab = static_cast<Slab*>(h.owner);
  Lists& l = lists();
  std::lock_guard guard(l.lock);
  slab->freeBits |= std::uint64_t{1} << h.index;
  std::size_t& first = l.firstFree[slab->sizeClass];
  first = std::min<std::size_t>(first, slab->number);
}

void UseRecycledBulletMemory() {
  static const bool used = (btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree), true);
  (void)used;
}

namespace {
// At start-up, before anything can make a Bullet object.
const bool g_usedFromStart = (UseRecycledBulletMemory(), true);
}  // namespace

}  // namespace engine::physics_detail
