/*
 * Checks that run_with_large_stack runs its work on another thread with at least
 * kContextStackBytes of stack, and that it returns only once the work is done.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "lib/large_stack.h"

namespace zarvel {
namespace {

size_t current_stack_size() {
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}

TEST(LargeStack, WorkRunsOnAnotherThreadWithEightMebibytes) {
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  size_t stack = 0;
  ASSERT_TRUE(run_with_large_stack([&] {
    worker = std::this_thread::get_id();
    stack = current_stack_size();
  }));
  EXPECT_NE(worker, caller);
  EXPECT_GE(stack, kContextStackBytes);
}

TEST(LargeStack, AnImpossibleStackReportsFailureWithoutRunning) {
  bool ran = false;
  // Half the size_t range cannot be mapped as a stack, so the thread cannot start and the call has
  // to return false.
  EXPECT_FALSE(run_with_large_stack([&] { ran = true; }, SIZE_MAX / 2));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zarvel
