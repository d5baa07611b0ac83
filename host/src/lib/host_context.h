#pragma once

#include <memory>

#include "core/dispatcher.h"
#include "core/events.h"
#include "core/workers.h"
#include "state/state.h"

namespace zarvel {

// What command handlers may reach: the state objects, the event channel, the
// pace of polling threads and the owner of every background thread.
struct HostContext {
  StateRegistry& states;
  EventSink& events;
  std::shared_ptr<PollClock> clock = real_clock();
  // Declared last, so destroyed first: its threads are stopped and joined
  // while the states, the event sink and the clock are all still there. The
  // context must therefore go before the objects it refers to.
  Workers workers{};
};

// Registers every command of the catalogue that this build provides.
void register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
