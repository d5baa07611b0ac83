#include "state/state.h"

namespace zarvel {

void AllowedPaths::insert(const std::string& canonical, bool recursive) {
  std::lock_guard lock(mutex_);
  // A folder grant is never narrowed by a later grant of the same path as a file.
  auto [it, inserted] = entries_.emplace(canonical, recursive);
  if (!inserted) it->second = it->second || recursive;
}

std::map<std::string, bool> AllowedPaths::snapshot() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void PendingOpen::store(std::string path) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
}

std::optional<std::string> PendingOpen::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(path_, std::nullopt);
}

void register_states(StateRegistry& registry) {
  registry.manage(std::make_unique<AllowedPaths>(), "AllowedPaths");
  registry.manage(std::make_unique<RecentStore>(), "RecentStore");
  registry.manage(std::make_unique<ClipboardState>(), "ClipboardState");
  registry.manage(std::make_unique<PendingOpen>(), "PendingOpen");
  registry.manage(std::make_unique<MenuChecked>(), "MenuChecked");
  registry.manage(std::make_unique<MenuLabels>(), "MenuLabels");
  registry.manage(std::make_unique<MenuAccelerators>(), "MenuAccelerators");
  registry.manage(std::make_unique<MenuRecent>(), "MenuRecent");
  registry.manage(std::make_unique<WatchState>(), "WatchState");
  registry.manage(std::make_unique<SearchState>(), "SearchState");
}

}  // namespace zarvel
