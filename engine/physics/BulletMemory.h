#pragma once
// Bullet's heap blocks, recycled. Pooled bullets leave and rejoin Bullet's world many times a
// second (spawned, flying free, landing by a wall, despawned), and every time Bullet makes and
// frees a broadphase box and two tree nodes. Bullet's small blocks live in slabs by size class and
// are handed out again, lowest free block first, so a warm world asks the heap for nothing per
// frame and the live blocks stay packed (a plain free list scattered them, and the step, which
// walks the tree's nodes, ran a quarter slower). Larger blocks (Bullet's growing arrays) go
// straight to the heap. All of it is taken with operator new, as the program's own memory. Slabs
// are kept until the process ends: at most the most Bullet ever held at once. Internal to the
// physics module; no Bullet type shows here.
#include <cstddef>

namespace engine::physics_detail {

// Routes Bullet's allocator through the functions below. Called before Bullet's first allocation
// (at start-up, and again by every physics world, which does nothing after the first time).
void UseRecycledBulletMemory();

// A block of `size` bytes aligned to `alignment` (a power of two); blocks of a small size class
// freed earlier are reused.
void* AllocateBulletBlock(std::size_t size, int alignment);
void FreeBulletBlock(void* block);  // null does nothing

// Bytes of blocks up to this size (with the same alignment as malloc's, or less) are recycled.
inline constexpr std::size_t kRecycledBulletBlock = 512;

}  // namespace engine::physics_detail
