#include "commands/watch/file_watcher.h"

#include <pthread.h>
#include <sys/stat.h>

#include <thread>

#include "commands/fs/file_stat.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

void watch_loop(const std::weak_ptr<WatchState>& weak_state, EventSink& events,
                const std::string& canonical, const std::string& path_text, uint64_t generation,
                std::optional<FileSnapshot> previous) {
  for (;;) {
    std::this_thread::sleep_for(kWatchInterval);
    // Holding the state for the whole poll keeps the process's event channel
    // in use only while the host that owns it is alive.
    const std::shared_ptr<WatchState> state = weak_state.lock();
    if (!state || state->generation() != generation) return;
    std::optional<FileSnapshot> now = take_snapshot(canonical);
    if (now != previous) events.emit(kEventFsChanged, file_changed_event(path_text, now));
    previous = std::move(now);
  }
}

}  // namespace

std::optional<FileSnapshot> take_snapshot(const std::string& canonical) {
  struct stat info;
  if (::stat(canonical.c_str(), &info) != 0) return std::nullopt;
  return FileSnapshot{mtime_millis(info), static_cast<uint64_t>(info.st_size)};
}

Json file_changed_event(const std::string& path_text, const std::optional<FileSnapshot>& now) {
  Json event = Json::object();
  event["path"] = path_text;
  event["exists"] = now.has_value();
  event["mtime"] = now ? Json(now->mtime) : Json(nullptr);
  event["size"] = now ? Json(now->size) : Json(nullptr);
  return event;
}

void start_file_watcher(std::weak_ptr<WatchState> state, EventSink& events, std::string canonical,
                        uint64_t generation, std::optional<FileSnapshot> initial) {
  std::thread thread(
      [state = std::move(state), &events, canonical = std::move(canonical), generation, initial]() {
        pthread_setname_np(pthread_self(), kWatchThreadName);
        watch_loop(state, events, canonical, to_valid_utf8(canonical), generation, initial);
      });
  // Superseded threads retire on their own at their next poll; nothing joins them.
  thread.detach();
}

}  // namespace zarvel
