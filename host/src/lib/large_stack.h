#pragma once

#include <functional>

namespace zarvel {

inline constexpr size_t kContextStackBytes = 8 * 1024 * 1024;

// Runs `work` on a new thread with an 8 MiB stack and waits for it. Returns
// false when the thread cannot be created; `work` has not run then.
bool run_with_large_stack(const std::function<void()>& work,
                          size_t stack_bytes = kContextStackBytes);

}  // namespace zarvel
