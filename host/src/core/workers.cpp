/*
 * Runs command bodies on stoppable background threads and paces their polling. start() first joins
 * the threads whose done flag is set, then adds the new one; stop_all(), also called by the
 * destructor, empties the list and joins the rest. The mutex guards the list.
 */
#include "core/workers.h"

#include <condition_variable>

namespace zarvel {
namespace {

class RealClock : public PollClock {
 public:
  bool wait(std::chrono::milliseconds interval, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate never holds, so only the timeout or a stop ends the wait, not a spurious wake.
    wake.wait_for(lock, stop, interval, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

std::shared_ptr<PollClock> real_clock() {
  static const std::shared_ptr<PollClock> clock = std::make_shared<RealClock>();
  return clock;
}

Workers::~Workers() { stop_all(); }

std::stop_source Workers::start(std::function<void(std::stop_token)> body) {
  std::lock_guard lock(mutex_);
  reap_locked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([body = std::move(body), done](std::stop_token stop) {
    body(stop);
    done->store(true);
  });
  std::stop_source source = thread.get_stop_source();
  threads_.push_back(Thread{std::move(thread), std::move(done)});
  return source;
}

void Workers::stop_all() {
  std::list<Thread> threads;
  {
    // Taken out under the lock but joined outside it, so a long join does not block start().
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (Thread& entry : threads) entry.thread.request_stop();
  for (Thread& entry : threads) entry.thread.join();
}

void Workers::reap_locked() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->done->load()) {
      it->thread.join();  // it has ended: returns at once
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zarvel
