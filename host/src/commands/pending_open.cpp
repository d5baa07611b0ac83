#include "commands/pending_open.h"

namespace zarvel {

void register_pending_open_commands(Dispatcher& dispatcher, HostContext& context) {
  PendingOpen& pending = context.states.get<PendingOpen>();
  dispatcher.add("take_pending_open", [&pending](const Args&) {
    auto path = pending.take();
    return Reply::result(path ? Json(*path) : Json(nullptr));
  });
}

}  // namespace zarvel
