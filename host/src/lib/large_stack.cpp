/*
 * Runs a callable on a new thread with a chosen stack size and waits for it to finish.
 */
#include "lib/large_stack.h"

#include <pthread.h>

namespace zarvel {
namespace {

// The work must not throw: nothing catches here, so an exception would end the program.
void* trampoline(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

bool run_with_large_stack(const std::function<void()>& work, size_t stack_bytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, trampoline,
                                      const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  // `work` was passed by address, so the caller's object must outlive the thread.
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace zarvel
