#pragma once

#include "commands/menu/menu_tree.h"
#include "lib/host_context.h"

namespace zarvel {

// `set_menu_labels`, `set_menu_checked`, `set_menu_recent` and
// `set_menu_accelerators`: each replaces its state and queues a rebuild.
void register_menu_commands(Dispatcher& dispatcher, HostContext& context);

// The four menu states as they are now, each read under its own lock.
MenuInputs current_menu_inputs(const StateRegistry& states);

}  // namespace zarvel
