/*
 * Answers the take command with the pending path, or with JSON null when there is none.
 */
#include "commands/pending_open.h"

#include "commands/fs/path_authorization.h"

namespace zarvel {

void register_pending_open_commands(Dispatcher& dispatcher, HostContext& context) {
  PendingOpen& pending = context.states.get<PendingOpen>();
  AllowedPaths& allowed = context.states.get<AllowedPaths>();
  dispatcher.add(protocol::command::kTakePendingOpen, [&pending, &allowed](const Args&) {
    auto path = pending.take();
    // Runs before the reply, so the page learns the path only afterwards.
    if (path) hand_to_page(allowed, *path);
    return Reply::result(path ? Json(*path) : Json(nullptr));
  });
}

}  // namespace zarvel
