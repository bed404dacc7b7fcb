#pragma once
// A few threads that share one job at a time: the job is split into contiguous parts, each thread
// (the calling one too) takes the next part not yet taken until none is left, and Run returns when
// every part is done. Where the parts start and end is fixed by the counts alone, so a job that keeps
// each part's results apart and reads them in part order gets the same results whoever ran which
// part; a thread that meets cheap items takes more parts. Internal to the physics module.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::physics_detail {

class WorkerThreads {
 public:
  explicit WorkerThreads(int threads);  // threads counting the caller's; 1 runs everything inline
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls job(part, begin, end) for each of `parts` contiguous parts of [0, count) (threads() when
  // not given; at least one).
  template <typename Job>
  void Run(int count, Job& job, int parts = 0) {
    RunParts(count, parts > 0 ? parts : threads(),
             [](void* j, int part, int begin, int end) { (*static_cast<Job*>(j))(part, begin, end); }, &job);
  }

 private:
  using Call = void (*)(void*, int, int, int);
  void RunParts(int count, int parts, Call call, void* job);
  void Work();
  void TakeParts();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<std::uint64_t> generation_{0};  // one more for every job
  std::atomic<int> pending_{0};               // workers still on the job
  bool stop_ = false;
  Call call_ = nullptr;
  void* job_ = nullptr;
  int count_ = 0;
  int parts_ = 0;
  std::atomic<int> nextPart_{0};
};

}  // namespace engine::physics_detail
