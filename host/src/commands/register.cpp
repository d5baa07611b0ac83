/*
 * Calls the registration of each command group once, all on the same dispatcher and context. The
 * recent commands get no environment here, so they use the default configuration folder and the
 * system clock. A new group needs its own call here.
 */
#include "commands/dir/dir_commands.h"
#include "commands/fs/fs_commands.h"
#include "commands/menu/menu_commands.h"
#include "commands/pending_open.h"
#include "commands/recent/recent_commands.h"
#include "commands/search/search_commands.h"
#include "commands/watch/watch_commands.h"
#include "commands/window/window_commands.h"
#include "lib/host_context.h"

namespace zarvel {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  register_pending_open_commands(dispatcher, context);
  register_fs_commands(dispatcher, context);
  register_watch_commands(dispatcher, context);
  register_dir_commands(dispatcher, context);
  register_search_commands(dispatcher, context);
  register_recent_commands(dispatcher, context);
  register_menu_commands(dispatcher, context);
  register_window_commands(dispatcher, context);
}

}  // namespace zarvel
