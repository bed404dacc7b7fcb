#include "engine/physics/WorkerThreads.h"

#include <algorithm>
#include <chrono>

namespace engine::physics_detail {

namespace {
// How long a worker keeps looking for the next job before it sleeps: the jobs of one physics
// step come a fraction of a millisecond apart, and waking a sleeping thread costs about as much.
constexpr auto kSpin = std::chrono::microseconds(200);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}
}  // namespace

WorkerThreads::WorkerThreads(int threads) {
  for (int i = 1; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { Work(); });
}

WorkerThreads::~WorkerThreads() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void WorkerThreads::TakeParts() {
  for (int part; (part = nextPart_.fetch_add(1)) < parts_;) {
    const int begin = static_cast<int>(std::int64_t(count_) * part / parts_);
    const int end = static_cast<int>(std::int64_t(count_) * (part + 1) / parts_);
    call_(job_, part, begin, end);
  }
}

void WorkerThreads::RunParts(int count, int parts, Call call, void* job) {
  call_ = call;
  job_ = job;
  count_ = count;
  parts_ = parts;
  nextPart_.store(0);
  if (workers_.empty()) {
    TakeParts();
    return;
  }
  pending_.store(static_cast<int>(workers_.size()));
  {
    std::lock_guard lock(mutex_);  // a worker about to sleep sees the new job or is woken
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  TakeParts();
  while (pending_.load() != 0) Relax();
}

void WorkerThreads::Work() {
  std::uint64_t seen = 0;
  for (;;) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (generation_.load() == seen && std::chrono::steady_clock::now() < until) Relax();
    if (generation_.load() == seen) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return generation_.load() != seen; });
    }
    seen = generation_.load();
    if (stop_) return;
    TakeParts();
    pending_.fetch_sub(1);
  }
}

}  // namespace engine::physics_detail
