#pragma once

#include "lib/host_context.h"

namespace zarvel {

// `authorize_path`, `fs_read`, `fs_stat`, `fs_write` and `fs_write_bytes`.
void register_fs_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
