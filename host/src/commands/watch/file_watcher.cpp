#include "commands/watch/file_watcher.h"

#include <pthread.h>
#include <sys/stat.h>

#include "commands/fs/file_stat.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

void watch_loop(const WatchJob& job, const std::string& path_text, std::stop_token stop) {
  std::optional<FileSnapshot> previous = job.initial;
  while (job.clock->wait(kWatchInterval, stop)) {
    const std::shared_ptr<WatchState> state = job.state.lock();
    if (!state || state->generation() != job.generation) return;
    std::optional<FileSnapshot> now = take_snapshot(job.canonical);
    // A watch replaced or stopped during this look says nothing more.
    if (stop.stop_requested()) return;
    if (now != previous) job.events.emit(kEventFsChanged, file_changed_event(path_text, now));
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

std::stop_source start_file_watcher(Workers& workers, WatchJob job) {
  return workers.start([job = std::move(job)](std::stop_token stop) {
    pthread_setname_np(pthread_self(), kWatchThreadName);
    watch_loop(job, to_valid_utf8(job.canonical), stop);
  });
}

}  // namespace zarvel
