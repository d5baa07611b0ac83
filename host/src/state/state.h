#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace zarvel {

// Each process-wide state object guards its contents with its own lock, held
// only for the map or field operation and never across file-system work.

// Canonical path -> whether the entry also covers everything below it.
// Keys are canonical paths, so comparing them component by component (and
// case-sensitively) is exact: there is one spelling per file.
class AllowedPaths {
 public:
  // Declaring a path again replaces its flag with the current one.
  void insert(const std::string& canonical, bool recursive);
  // True when the path is itself an entry, or lies below an entry whose flag
  // is set. Entries without the flag on the way up are passed over.
  bool covers(const std::string& canonical) const;
  std::map<std::string, bool> snapshot() const;

  // Paths the host itself handed to the page (dialog answers, the start and
  // second-launch files, drops). They decide which declarations the page may
  // make; see may_declare in commands/fs/path_authorization.h.
  void hand(const std::string& canonical);
  bool handed(const std::string& canonical) const;
  // True when a handed file (not a folder) lies directly in this folder.
  bool holds_handed(const std::string& canonical_folder) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, bool> entries_;
  std::map<std::string, bool> handed_;  // canonical path -> it is a folder
};

// One remembered document, as "recent-files.json" stores it.
struct RecentEntry {
  std::string path;       // normalised: canonical when it exists, else as given
  int64_t mtime = 0;      // the document's time when it was pushed
  int64_t opened_at = 0;  // the time of the push
};

// The recent list, read from its file on first use. The lock is held from the
// load through the write, so concurrent commands apply one at a time and the
// file always matches the last list written.
class RecentStore {
 public:
  std::mutex mutex;
  std::optional<std::vector<RecentEntry>> entries;  // absent until read once
};

class ClipboardState {
 public:
  std::mutex mutex;
};

// At most one path handed to the program before the page was listening.
class PendingOpen {
 public:
  void store(std::string path);
  std::optional<std::string> take();

 private:
  std::mutex mutex_;
  std::optional<std::string> path_;
};

class MenuChecked {
 public:
  std::mutex mutex;
  std::set<std::string> ids;
};

class MenuLabels {
 public:
  std::mutex mutex;
  std::map<std::string, std::string> labels;
};

// Menu id -> accelerator text, or none to take the item's accelerator away.
class MenuAccelerators {
 public:
  std::mutex mutex;
  std::map<std::string, std::optional<std::string>> accelerators;
};

struct MenuRecentItem {
  std::string id;
  std::string label;
};

class MenuRecent {
 public:
  std::mutex mutex;
  std::vector<MenuRecentItem> items;
};

// The one watched path; every watch and unwatch bumps the generation, so a
// watcher thread that is between two looks when it is superseded ends without
// reporting. (The threads themselves are stopped and joined by their owner.)
class WatchState {
 public:
  // Replaces the watched path (none = nothing watched) and returns the new
  // generation, which the thread started for this path keeps.
  uint64_t set_path(std::optional<std::string> path);
  uint64_t generation() const { return generation_.load(); }
  std::optional<std::string> path() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> path_;
  std::atomic<uint64_t> generation_{0};
};

// The one search that may still run and report: 0 = none. Starting a search
// or cancelling exchanges the id, and every older worker ends at its next
// check. The workers themselves belong to the host context's `Workers`.
class SearchState {
 public:
  // Makes `id` current and returns the id it replaced.
  uint64_t exchange_current(uint64_t id) { return current_.exchange(id); }
  uint64_t current() const { return current_.load(std::memory_order_relaxed); }
  bool is_current(uint64_t id) const { return current() == id; }

 private:
  std::atomic<uint64_t> current_{0};
};

// Owns the state objects and hands them out by type, like the shell's registry.
class StateRegistry {
 public:
  template <typename T>
  void manage(std::unique_ptr<T> state, const char* name) {
    order_.push_back(name);
    objects_[typeid(T)] = std::shared_ptr<void>(std::move(state));
  }

  template <typename T>
  T& get() const {
    return *static_cast<T*>(objects_.at(typeid(T)).get());
  }

  template <typename T>
  std::shared_ptr<T> share() const {
    return std::static_pointer_cast<T>(objects_.at(typeid(T)));
  }

  const std::vector<std::string>& registration_order() const { return order_; }

 private:
  std::map<std::type_index, std::shared_ptr<void>> objects_;
  std::vector<std::string> order_;
};

// Registers the ten state objects in start-up order.
void register_states(StateRegistry& registry);

}  // namespace zarvel
