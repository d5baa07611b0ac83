/*
 * Declares the registration of the command that takes a pending path.
 */
#pragma once

#include "lib/host_context.h"

namespace zarvel {

void register_pending_open_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
