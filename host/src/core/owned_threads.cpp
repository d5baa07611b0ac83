/*
 * Runs each body on its own thread and keeps a shared finished flag beside it, so later starts can
 * join ended threads without waiting for running ones.
 */
#include "core/owned_threads.h"

#include <pthread.h>

namespace zarvel {

void OwnedThreads::start(const char* name, std::function<void()> body) {
  std::lock_guard lock(mutex_);
  reap_finished_locked();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([name, body = std::move(body), finished] {
    pthread_setname_np(pthread_self(), name);
    body();
    finished->store(true);
  });
  workers_.push_back({std::move(thread), std::move(finished)});
}

void OwnedThreads::reap_finished_locked() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.finished->load()) return false;
    worker.thread.join();
    return true;
  });
}

void OwnedThreads::join_all() {
  std::vector<Worker> taken;
  {
    std::lock_guard lock(mutex_);
    // Joining happens outside the lock, so a running body that calls size cannot deadlock. The
    // list is left empty, which makes a repeated call harmless.
    taken.swap(workers_);
  }
  for (Worker& worker : taken) worker.thread.join();
}

size_t OwnedThreads::size() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

}  // namespace zarvel
