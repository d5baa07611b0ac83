#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zarvel {

// The pace of polling worker threads; tests drive their own.
class PollClock {
 public:
  virtual ~PollClock() = default;
  // Waits one interval. Returns false, at once, when a stop is requested.
  virtual bool wait(std::chrono::milliseconds interval, std::stop_token stop) = 0;
};

// Real time: sleeps the interval unless a stop cuts it short.
std::shared_ptr<PollClock> real_clock();

// Owns the background threads of the commands. Each thread gets a stop token
// and is joined at the latest when its owner goes, so a thread never outlives
// the objects it was given. Destroy the owner before those objects.
class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers();

  // Runs `body` on a new thread and returns the handle that asks it to stop.
  // Throws std::system_error when no thread can be started.
  std::stop_source start(std::function<void(std::stop_token)> body);

  // Asks every thread to stop and waits until each has ended.
  void stop_all();

 private:
  struct Thread {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Joins threads that have already ended; ones still running are left alone.
  void reap_locked();

  std::mutex mutex_;
  std::list<Thread> threads_;
};

}  // namespace zarvel
