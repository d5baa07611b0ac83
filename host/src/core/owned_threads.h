#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvel {

// Threads that an object owns: started here, reaped once finished, and joined
// by `join_all` (and the destructor), so nothing a thread uses may be
// destroyed while it runs. The owner makes its threads return first (a stop
// flag); joining never waits on a thread that was not told to end.
class OwnedThreads {
 public:
  OwnedThreads() = default;
  OwnedThreads(const OwnedThreads&) = delete;
  OwnedThreads& operator=(const OwnedThreads&) = delete;
  ~OwnedThreads() { join_all(); }

  // Starts `body` on a new thread named `name` (at most 15 characters show).
  // Threads that have already finished are joined first, which returns at
  // once. Throws std::system_error when no thread can be started.
  void start(const char* name, std::function<void()> body);

  // Joins every thread; the caller has told them to end.
  void join_all();

  // Threads started and not yet joined (finished or not).
  size_t size() const;

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void reap_finished_locked();

  mutable std::mutex mutex_;
  std::vector<Worker> workers_;
};

}  // namespace zarvel
