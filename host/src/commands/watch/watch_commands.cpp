#include "commands/watch/watch_commands.h"

#include <mutex>
#include <system_error>

#include "commands/fs/path_authorization.h"
#include "commands/watch/file_watcher.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

// The stop handle of the one live watcher thread. Replacing it asks the old
// thread to stop at once; the thread is joined by the context's workers.
class RunningWatch {
 public:
  void replace(std::stop_source next = std::stop_source(std::nostopstate)) {
    std::lock_guard lock(mutex_);
    if (current_.stop_possible()) current_.request_stop();
    current_ = std::move(next);
  }

 private:
  std::mutex mutex_;
  std::stop_source current_{std::nostopstate};
};

Reply watch_file(HostContext& context, RunningWatch& running,
                 const std::shared_ptr<WatchState>& state, const std::string& path) {
  // The check comes before the generation moves, so a refused path leaves
  // the current watch running.
  auto checked = check_authorised(context.states.get<AllowedPaths>(), path);
  if (auto* error = std::get_if<HostError>(&checked)) return Reply::error(*error);
  const std::string canonical = std::get<std::string>(checked);

  const uint64_t generation = state->set_path(to_valid_utf8(canonical));
  running.replace();
  auto initial = take_snapshot(canonical);
  try {
    running.replace(start_file_watcher(
        context.workers,
        WatchJob{state, context.events, context.clock, canonical, generation, initial}));
  } catch (const std::system_error& error) {
    // Nothing is watched now: the old thread was already retired above.
    state->set_path(std::nullopt);
    return Reply::error(
        HostError::io(io_op::kSpawnWatch, system_error_detail(error.code().value())));
  }
  return Reply::result(nullptr);
}

}  // namespace

void register_watch_commands(Dispatcher& dispatcher, HostContext& context) {
  std::shared_ptr<WatchState> state = context.states.share<WatchState>();
  auto running = std::make_shared<RunningWatch>();

  // The handlers hold the state weakly, as the thread does, so the registry
  // stays the state's one owner.
  std::weak_ptr<WatchState> weak = state;
  dispatcher.add(protocol::command::kWatchFile, [weak, running, &context](const Args& args) {
    const std::string path = args.text("path");
    auto state = weak.lock();
    if (!state) return Reply::result(nullptr);
    return watch_file(context, *running, state, path);
  });

  dispatcher.add(protocol::command::kUnwatchFile, [weak, running](const Args&) {
    if (auto state = weak.lock()) state->set_path(std::nullopt);
    running->replace();
    return Reply::result(nullptr);
  });
}

}  // namespace zarvel
