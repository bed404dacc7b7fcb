// Bullet's recycled blocks: aligned and apart whatever the size, a freed small block handed out
// again for its own size class only, and no block handed to two threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/physics/BulletMemory.h"

using engine::physics_detail::AllocateBulletBlock;
using engine::physics_detail::FreeBulletBlock;

namespace {

bool AlignedTo(const void* p, int alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

TEST(BulletMemory, BlocksAreAlignedAndDoNotOverlap) {
  struct Case {
    std::size_t size;
    int alignment;
  };
  const Case cases[] = {{0, 16},    {1, 1},    {15, 16},  {16, 16},   {17, 16},   {100, 4},    {511, 16},
                        {512, 16},  {513, 16}, {64, 32},  {200, 64},  {48, 128},  {4096, 16},  {70000, 64}};
  std::vector<unsigned char*> blocks;
  for (const Case& c : cases) {
    auto* p = static_cast<unsigned char*>(AllocateBulletBlock(c.size, c.alignment));
    ASSERT_NE(p, nullptr) << c.size;
    EXPECT_TRUE(AlignedTo(p, c.alignment)) << c.size << " bytes at " << c.alignment;
    EXPECT_TRUE(AlignedTo(p, 16)) << c.size << " bytes: Bullet's vectors need 16";
    std::memset(p, static_cast<int>(blocks.size() + 1), c.size);
    blocks.push_back(p);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t k = 0; k < cases[i].size; ++k)
      ASSERT_EQ(blocks[i][k], static_cast<unsigned char>(i + 1)) << "block " << i << " overwritten at " << k;
    FreeBulletBlock(blocks[i]);
  }
  FreeBulletBlock(nullptr);
}

TEST(BulletMemory, AFreedSmallBlockComesBackForItsSizeClassOnly) {
  void* a = AllocateBulletBlock(80, 16);
  void* b = AllocateBulletBlock(96, 16);
  FreeBulletBlock(a);
  FreeBulletBlock(b);
  void* bigger = AllocateBulletBlock(112, 16);  // the next class up: neither freed block fits
  EXPECT_NE(bigger, a);
  EXPECT_NE(bigger, b);
  void* again = AllocateBulletBlock(90, 16);  // the 96-byte class
  EXPECT_EQ(again, b);
  void* first = AllocateBulletBlock(65, 16);  // the 80-byte class
  EXPECT_EQ(first, a);
  for (void* p : {bigger, again, first}) FreeBulletBlock(p);
}

// Bullet's contact tests may run on the physics workers, each making and freeing blocks.
TEST(BulletMemory, NoBlockIsHandedToTwoThreadsAtOnce) {
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<int> faults(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &faults] {
      const auto mark = static_cast<unsigned char>(t + 1);
      for (int i = 0; i < kRounds; ++i) {
        auto* p = static_cast<unsigned char*>(AllocateBulletBlock(64, 16));
        std::memset(p, mark, 64);
        std::this_thread::yield();
        for (int k = 0; k < 64; ++k) faults[static_cast<size_t>(t)] += p[k] != mark;
        FreeBulletBlock(p);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
