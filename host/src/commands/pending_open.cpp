#include "commands/pending_open.h"

namespace zarvel {

void register_pending_open_commands(Dispatcher& dispatcher, HostContext& context) {
  PendingOpen& pending = context.states.get<PendingOpen>();
  dispatcher.add(protocol::command::kTakePendingOpen, [&pending](const Args&) {
    auto path = pending.take();
    return Reply::result(path ? Json(*path) : Json(nullptr));
  });
}

}  // namespace zarvel
