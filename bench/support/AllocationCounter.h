#pragma once
// Counts every heap allocation of the benchmark process (the global operator new is replaced), so
// benchmarks can report allocations per operation after warm-up.
#include <cstdint>

namespace bench_support {

struct Allocations {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

// Totals since the process started.
Allocations AllocationsSoFar();

// Allocations made between construction and now.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationsSoFar()) {}
  Allocations Made() const {
    const Allocations now = AllocationsSoFar();
    return {now.count - start_.count, now.bytes - start_.bytes};
  }

 private:
  Allocations start_;
};

}  // namespace bench_support
