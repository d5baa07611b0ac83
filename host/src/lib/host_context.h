#pragma once

#include <memory>

#include "core/dispatcher.h"
#include "core/events.h"
#include "core/workers.h"
#include "state/state.h"

namespace zarvel {

// Rebuilds the native menu from the menu states on the main thread. Callable
// from any thread; false when the work could not be handed over.
class MenuRebuilder {
 public:
  virtual ~MenuRebuilder() = default;
  virtual bool request_rebuild() = 0;
};

// Sets the main window's frame to the dark or the light theme on the main
// thread. Callable from any thread; false when the work could not be handed over.
class WindowThemer {
 public:
  virtual ~WindowThemer() = default;
  virtual bool request_theme(bool dark) = 0;
};

// What command handlers may reach: the state objects, the event channel, the
// pace of polling threads, the window's menu and frame where there is a
// window, and the owner of every background thread.
struct HostContext {
  StateRegistry& states;
  EventSink& events;
  std::shared_ptr<PollClock> clock = real_clock();
  MenuRebuilder* menu = nullptr;
  WindowThemer* window_theme = nullptr;
  // Declared last, so destroyed first: its threads are stopped and joined
  // while the states, the event sink and the clock are all still there. The
  // context must therefore go before the objects it refers to.
  Workers workers{};
};

// Registers every command of the catalogue that this build provides.
void register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
