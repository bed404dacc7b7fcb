#pragma once
// A few threads that share one job at a time: the job is split into contiguous parts, the calling
// thread takes the first and the workers the rest, and Run returns when every part is done. Parts
// are fixed by the count alone, so what each thread does never depends on timing. Internal to the
// physics module.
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

  // Calls job(part, begin, end) for each of threads() contiguous parts of [0, count).
  template <typename Job>
  void Run(int count, Job& job) {
    RunParts(count, [](void* j, int part, int begin, int end) { (*static_cast<Job*>(j))(part, begin, end); }, &job);
  }

 private:
  using Call = void (*)(void*, int, int, int);
  void RunParts(int count, Call call, void* job);
  void Work(int part);
  void Part(int part) const;

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<std::uint64_t> generation_{0};  // one more for every job
  std::atomic<int> pending_{0};               // workers still on the job
  bool stop_ = false;
  Call call_ = nullptr;
  void* job_ = nullptr;
  int count_ = 0;
};

}  // namespace engine::physics_detail
