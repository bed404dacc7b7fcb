#pragma once
// Counts every heap allocation of the benchmark process at the C allocator (malloc and its kin are
// replaced, so operator new, Bullet's allocator and C libraries are all seen), so benchmarks can
// report allocations per operation after warm-up. Beside the total, `own` counts the program's own
// allocations: those made through operator new or Bullet's allocator, i.e. not a C library's
// direct malloc. Drawn benchmarks need both: Mesa's llvmpipe allocates inside glDrawElements and
// glBufferData, which the engine does not control (a phone's driver does what it does).
#include <cstdint>

namespace bench_support {

struct Allocations {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  std::uint64_t own = 0;  // of `count`, those made through operator new or Bullet's allocator
};

// Totals since the process started.
Allocations AllocationsSoFar();

// Stops the process with a message unless allocations made through malloc, operator new and
// Bullet's allocator are all counted, and the own count sees the last two but not a bare malloc
// (checked once).
void CheckCounting();

// Allocations made between construction and now.
class AllocationScope {
 public:
  AllocationScope() : start_((CheckCounting(), AllocationsSoFar())) {}
  Allocations Made() const {
    const Allocations now = AllocationsSoFar();
    return {now.count - start_.count, now.bytes - start_.bytes, now.own - start_.own};
  }

 private:
  Allocations start_;
};

}  // namespace bench_support
