#pragma once

#include "lib/host_context.h"

namespace zarvel {

// `watch_file` and `unwatch_file`.
void register_watch_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
