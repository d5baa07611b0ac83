#include "commands/watch/watch_commands.h"

#include <system_error>

#include "commands/fs/canonical_path.h"
#include "commands/watch/file_watcher.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

Reply watch_file(const std::shared_ptr<WatchState>& state, const AllowedPaths& allowed,
                 EventSink& events, const std::string& path) {
  // Both checks come before the generation moves, so a refused path leaves
  // the current watch running.
  auto resolved = resolve_existing(path);
  if (auto* error = std::get_if<HostError>(&resolved)) return Reply::error(*error);
  const std::string canonical = std::get<std::string>(resolved);
  if (!allowed.covers(canonical)) return Reply::error(HostError::not_permitted(path));

  const uint64_t generation = state->set_path(to_valid_utf8(canonical));
  auto initial = take_snapshot(canonical);
  try {
    start_file_watcher(state, events, canonical, generation, initial);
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
  const AllowedPaths& allowed = context.states.get<AllowedPaths>();
  EventSink& events = context.events;

  // The handlers hold the state weakly, as the thread does, so the registry
  // stays the state's one owner.
  std::weak_ptr<WatchState> weak = state;
  dispatcher.add("watch_file", [weak, &allowed, &events](const Args& args) {
    const std::string path = args.text("path");
    auto state = weak.lock();
    if (!state) return Reply::result(nullptr);
    return watch_file(state, allowed, events, path);
  });

  dispatcher.add("unwatch_file", [weak](const Args&) {
    if (auto state = weak.lock()) state->set_path(std::nullopt);
    return Reply::result(nullptr);
  });
}

}  // namespace zarvel
