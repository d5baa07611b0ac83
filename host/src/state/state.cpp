/*
 * Implements the locked operations on allowed paths, the watched path and the pending file, and
 * fills the registry. AllowedPaths keeps two independent maps: insert feeds the one that covers
 * and snapshot read, hand the one behind handed and holds_handed. register_states must run before
 * StateRegistry::get or share, whose lookup throws for a type not yet managed.
 */
#include "state/state.h"

#include <sys/stat.h>

namespace zarvel {

void AllowedPaths::insert(const std::string& canonical, bool recursive) {
  std::lock_guard lock(mutex_);
  entries_[canonical] = recursive;
}

bool AllowedPaths::covers(const std::string& canonical) const {
  std::lock_guard lock(mutex_);
  if (entries_.count(canonical) != 0) return true;
  // Walk up one component at a time: "/a/b/c" -> "/a/b" -> "/a" -> "/".
  std::string ancestor = canonical;
  while (!ancestor.empty()) {
    const size_t slash = ancestor.find_last_of('/');
    if (slash == std::string::npos) break;
    if (slash == 0) {
      // The root has been looked up by now and has no parent; without this the loop would never
      // end.
      if (ancestor == "/") break;
      ancestor = "/";
    } else {
      ancestor.resize(slash);
    }
    auto found = entries_.find(ancestor);
    if (found != entries_.end() && found->second) return true;
  }
  return false;
}

void AllowedPaths::hand(const std::string& canonical) {
  struct stat info;
  // Done before taking the lock, since stat may be slow. A path that cannot be examined is
  // recorded as a file.
  const bool folder = ::stat(canonical.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  std::lock_guard lock(mutex_);
  handed_[canonical] = folder;
}

bool AllowedPaths::handed(const std::string& canonical) const {
  std::lock_guard lock(mutex_);
  return handed_.count(canonical) != 0;
}

bool AllowedPaths::holds_handed(const std::string& folder) const {
  std::lock_guard lock(mutex_);
  // Keys are sorted, so those below the folder form one run starting at the prefix. For "/a/b" the
  // file "/a/b/x" counts, "/a/b/c/x" has a further slash and does not, and "/a/bc" lacks the
  // prefix.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  for (auto it = handed_.lower_bound(prefix);
       it != handed_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (!it->second && it->first.find('/', prefix.size()) == std::string::npos) return true;
  }
  return false;
}

std::map<std::string, bool> AllowedPaths::snapshot() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

uint64_t WatchState::set_path(std::optional<std::string> path) {
  // Raised before the path changes, so an older watcher can already find itself superseded while
  // path() still returns the old value.
  const uint64_t generation = ++generation_;
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
  return generation;
}

std::optional<std::string> WatchState::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void PendingOpen::store(std::string path) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
}

std::optional<std::string> PendingOpen::take() {
  std::lock_guard lock(mutex_);
  // Read and cleared under one lock, so a stored path is taken once; a second take gets none.
  return std::exchange(path_, std::nullopt);
}

void register_states(StateRegistry& registry) {
  // manage records each name as it is called, so the order of these lines is what
  // registration_order returns.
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
