#pragma once
// Counts every heap allocation of the benchmark process at the C allocator (malloc and its kin are
// replaced, so operator new, Bullet's allocator and C libraries are all seen), so benchmarks can
// report allocations per operation after warm-up.
#include <cstdint>

namespace bench_support {

struct Allocations {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

// Totals since the process started.
Allocations AllocationsSoFar();

// Stops the process with a message unless allocations made through malloc, operator new and
// Bullet's allocator are all counted (checked once).
void CheckCounting();

// Allocations made between construction and now.
class AllocationScope {
 public:
  AllocationScope() : start_((CheckCounting(), AllocationsSoFar())) {}
  Allocations Made() const {
    const Allocations now = AllocationsSoFar();
    return {now.count - start_.count, now.bytes - start_.bytes};
  }

 private:
  Allocations start_;
};

}  // namespace bench_support
