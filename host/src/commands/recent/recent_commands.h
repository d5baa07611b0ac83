#pragma once

#include "commands/recent/recent_store.h"
#include "lib/host_context.h"

namespace zarvel {

// `recent_list`, `recent_push` and `recent_remove`.
void register_recent_commands(Dispatcher& dispatcher, HostContext& context,
                              RecentEnvironment environment = {});

}  // namespace zarvel
