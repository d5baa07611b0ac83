#pragma once

#include <string>

#include "core/json.h"

namespace zarvel {

inline constexpr const char* kEventMenu = "app://menu";
inline constexpr const char* kEventOpenPath = "app://open-path";
inline constexpr const char* kEventFsChanged = "app://fs-changed";
inline constexpr const char* kEventSearchResults = "app://search-results";

// Delivers host events to the page. May be called from any thread; delivery is
// fire-and-forget and an event nobody listens to is lost.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& name, Json payload) = 0;
};

}  // namespace zarvel
