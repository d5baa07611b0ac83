#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/events.h"
#include "core/json.h"
#include "core/workers.h"
#include "state/state.h"

namespace zarvel {

inline constexpr std::chrono::milliseconds kWatchInterval{500};
// The kernel keeps 15 characters of a thread name.
inline constexpr const char* kWatchThreadName = "zarvel-file-wat";

// What one look at the file saw: nothing when it is missing or unreadable.
struct FileSnapshot {
  int64_t mtime = 0;
  uint64_t size = 0;
  bool operator==(const FileSnapshot&) const = default;
};

std::optional<FileSnapshot> take_snapshot(const std::string& canonical);

// The "app://fs-changed" payload for the file as it is now.
Json file_changed_event(const std::string& path_text, const std::optional<FileSnapshot>& now);

// One watch: what the polling thread looks at and where it reports.
struct WatchJob {
  std::weak_ptr<WatchState> state;
  EventSink& events;
  std::shared_ptr<PollClock> clock;
  std::string canonical;
  uint64_t generation;
  std::optional<FileSnapshot> initial;
};

// Starts the polling thread for one generation on `workers`, which owns it.
// It ends, without emitting, as soon as a stop is requested through the
// returned handle, the state is gone or its generation is superseded. Throws
// std::system_error when no thread can be started.
std::stop_source start_file_watcher(Workers& workers, WatchJob job);

}  // namespace zarvel
