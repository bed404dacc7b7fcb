// The C allocation functions replaced at the bottom, with a count of calls and bytes: every heap
// allocation of the process passes here, whichever way it came (operator new, Bullet's aligned
// allocator and its hooks, C libraries). glibc's own allocator does the work underneath. operator
// new and Bullet's allocator are replaced too, to count the program's own allocations apart.
#include "bench/support/AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<std::uint64_t> g_count{0};
std::atomic<std::uint64_t> g_bytes{0};
std::atomic<std::uint64_t> g_own{0};

void Count(std::size_t size) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(size, std::memory_order_relaxed);
}

// Bullet's allocator is asked for a block too big for the physics module's recycled ones (those
// come from operator new too, the first time each is made).
constexpr std::size_t kBulletBlock = 64 * 1024;

// Whether an allocation made each way is counted: a figure from a counter that misses some is
// worse than none. Bullet's allocator is asked directly, as its bodies, shapes and proxies ask it.
bool SeesEveryAllocator() {
  auto countedBy = [](auto&& allocate) {
    const std::uint64_t before = g_count.load(std::memory_order_relaxed);
    allocate();
    return g_count.load(std::memory_order_relaxed) > before;
  };
  auto ownCountedBy = [](auto&& allocate) {
    const std::uint64_t before = g_own.load(std::memory_order_relaxed);
    allocate();
    return g_own.load(std::memory_order_relaxed) > before;
  };
  return countedBy([] { std::free(std::malloc(24)); }) &&
         countedBy([] { (void)std::make_unique<std::uint64_t[]>(3); }) &&
         countedBy([] { btAlignedFree(btAlignedAlloc(kBulletBlock, 16)); }) &&
         !ownCountedBy([] { std::free(std::malloc(24)); }) &&
         ownCountedBy([] { (void)std::make_unique<std::uint64_t[]>(3); }) &&
         ownCountedBy([] { btAlignedFree(btAlignedAlloc(kBulletBlock, 16)); });
}

void* OwnAllocate(std::size_t size, std::size_t alignment) {
  g_own.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

// Bullet's hooks, for programs without the physics module (which routes Bullet to its recycled
// blocks, taken with operator new), set before main so its first allocation is already counted (both sides are malloc
// and free, so whichever way round static set-up runs, blocks are freed as they were taken).
void* BulletAllocate(std::size_t size) {
  g_own.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);  // Bullet checks for null itself
}
void BulletFree(void* p) { std::free(p); }
const bool g_bulletCounted = (btAlignedAllocSetCustom(BulletAllocate, BulletFree), true);
}  // namespace

namespace bench_support {
Allocations AllocationsSoFar() {
  return {g_count.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed),
          g_own.load(std::memory_order_relaxed)};
}

void CheckCounting() {
  static const bool sees = SeesEveryAllocator();
  if (sees) return;
  std::fprintf(stderr, "The allocation counter misses allocations (malloc, operator new or Bullet's) or counts a bare malloc as the program's own; no figures.\n");
  std::abort();
}
}  // namespace bench_support

extern "C" {
void* malloc(std::size_t size) {
  Count(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  Count(count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  Count(size);
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count(size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  Count(size);
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void* valloc(std::size_t size) {
  Count(size);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
  Count(size);
  return __libc_pvalloc(size);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t size) { return OwnAllocate(size, 0); }
void* operator new[](std::size_t size) { return OwnAllocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return OwnAllocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OwnAllocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return OwnAllocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return OwnAllocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
