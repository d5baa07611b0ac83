#pragma once

#include <string>

#include "core/json.h"
#include "protocol/protocol_list.h"

namespace zarvel {

// The event names of the protocol list.
inline constexpr const char* kEventMenu = protocol::event::kMenu;
inline constexpr const char* kEventOpenPath = protocol::event::kOpenPath;
inline constexpr const char* kEventFsChanged = protocol::event::kFsChanged;
inline constexpr const char* kEventSearchResults = protocol::event::kSearchResults;

// Delivers host events to the page. May be called from any thread; delivery is
// fire-and-forget and an event nobody listens to is lost.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& name, Json payload) = 0;
};

}  // namespace zarvel
