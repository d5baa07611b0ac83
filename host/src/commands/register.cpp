#include "commands/pending_open.h"
#include "lib/host_context.h"

namespace zarvel {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  register_pending_open_commands(dispatcher, context);
}

}  // namespace zarvel
