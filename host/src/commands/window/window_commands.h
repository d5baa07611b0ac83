#pragma once

#include "lib/host_context.h"

namespace zarvel {

// `set_window_theme`: queues the frame's theme on the main thread and answers.
void register_window_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
