#pragma once

#include "core/dispatcher.h"
#include "core/events.h"
#include "state/state.h"

namespace zarvel {

// Rebuilds the native menu from the menu states on the main thread. Callable
// from any thread; false when the work could not be handed over.
class MenuRebuilder {
 public:
  virtual ~MenuRebuilder() = default;
  virtual bool request_rebuild() = 0;
};

// What command handlers may reach: the state objects, the event channel and,
// where there is a window, its menu.
struct HostContext {
  StateRegistry& states;
  EventSink& events;
  MenuRebuilder* menu = nullptr;
};

// Registers every command of the catalogue that this build provides.
void register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
