#pragma once

#include "core/dispatcher.h"
#include "core/events.h"
#include "state/state.h"

namespace zarvel {

// What command handlers may reach: the state objects and the event channel.
struct HostContext {
  StateRegistry& states;
  EventSink& events;
};

// Registers every command of the catalogue that this build provides.
void register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
