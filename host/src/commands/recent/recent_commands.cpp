/*
 * Serves the recent-files list from memory, backed by one JSON file. Each command goes through
 * with_list, which locks the store, loads the file if that has not yet succeeded, and asks a
 * callback for a new list. A new list is written to disk first and kept in memory only if that
 * worked, so the two do not drift apart after a failed write. The reply is the resulting list, or
 * the error that stopped the course.
 */
#include "commands/recent/recent_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "commands/fs/file_stat.h"

namespace zarvel {
namespace {

int64_t system_now_millis() {
  using namespace std::chrono;
  const auto millis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which is reported as 0.
  return millis > 0 ? millis : 0;
}

int64_t path_mtime(const std::string& path) {
  struct stat info {};
  // c_str() would end at an embedded NUL and stat a different, shorter path, so such text is
  // refused. Failure reads as 0 and does not stop a push.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) return 0;
  return mtime_millis(info);
}

// Reads the list once per process; a missing file is an empty list, a damaged
// one too (the next write replaces it).
std::optional<HostError> load(RecentStore& store, const std::string& file) {
  // An unset optional means "not loaded yet", while an empty vector is a loaded, empty list. Read
  // errors leave it unset, so the next command tries again.
  if (store.entries) return std::nullopt;
  // O_NONBLOCK keeps the open from hanging, with the store locked, if the path is a FIFO without a
  // writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file, or a file where a folder of the path should be, is
    // simply no list yet; the write will report the folder it cannot make.
    if (errno != ENOENT && errno != ENOTDIR)
      return HostError::io(io_op::kReadRecent, system_error_detail(errno));
    store.entries.emplace();
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved first because close() may overwrite errno.
      const int error = errno;
      ::close(fd);
      return HostError::io(io_op::kReadRecent, system_error_detail(error));
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  store.entries = parse_recent(bytes);
  return std::nullopt;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may accept fewer bytes than asked, so the loop continues from where it stopped.
    done += static_cast<size_t>(put);
  }
  return true;
}

// Replaces the file in one step, so a crash or a full disk leaves the previous
// list readable instead of a truncated one.
std::optional<HostError> write_list(const std::string& folder, const std::string& file,
                                    const std::vector<RecentEntry>& entries) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return HostError::io(io_op::kCreateConfigDir, made.message());
  std::string bytes;
  try {
    // Serialized before any file is touched, so a failure here leaves nothing to clean up.
    bytes = serialize_recent(entries);
  } catch (const std::exception& error) {
    return HostError::io(io_op::kSerializeRecent, error.what());
  }
  // Placed in the same folder as the target because rename() replaces atomically only within one
  // file system. The leading dot hides it, and the process id keeps two processes apart.
  const std::string temp =
      folder + "/." + kRecentFileName + "." + std::to_string(::getpid()) + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL needs the name to be free, hence the unlink above, which clears what an earlier process
  // with the same id left.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Takes the error by value, so the unlink cannot change the errno that is reported.
  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    return HostError::io(io_op::kWriteRecent, system_error_detail(error));
  };
  if (fd < 0) return fail(errno);
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error);
  }
  if (::close(fd) != 0) return fail(errno);
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail(errno);
  return std::nullopt;
}

// The shared course of the three commands: resolve the file, lock, load, let
// `change` give the new list (or none to answer the current one), write it.
template <typename Change>
Reply with_list(RecentStore& store, const RecentEnvironment& environment, Change change) {
  const auto folder = environment.folder();
  if (!folder)
    return Reply::error(HostError::io(io_op::kResolveConfigDir, "no configuration folder"));
  const std::string file = *folder + "/" + kRecentFileName;
  // Held through load, change, write and reply, so concurrent pushes cannot lose each other's
  // entries. `change` must not lock the store again.
  std::lock_guard lock(store.mutex);
  if (auto failure = load(store, file)) return Reply::error(*failure);
  std::optional<std::vector<RecentEntry>> next = change(*store.entries);
  if (!next) return Reply::result(recent_items(*store.entries));
  if (auto failure = write_list(*folder, file, *next)) return Reply::error(*failure);
  store.entries = std::move(next);
  return Reply::result(recent_items(*store.entries));
}

std::vector<RecentEntry> without(const std::vector<RecentEntry>& entries, const std::string& key) {
  std::vector<RecentEntry> kept;
  for (const auto& entry : entries) {
    // Stored paths are resolved again, so an entry saved before its path became a symbolic link
    // still matches the key.
    if (normalised_recent_path(entry.path) != key) kept.push_back(entry);
  }
  return kept;
}

}  // namespace

void register_recent_commands(Dispatcher& dispatcher, HostContext& context,
                              RecentEnvironment environment) {
  if (!environment.now_millis) environment.now_millis = system_now_millis;
  RecentStore& store = context.states.get<RecentStore>();

  // The environment is copied into each handler because the parameter ends with this call; the
  // store is only referenced and must outlive the handlers.
  dispatcher.add(protocol::command::kRecentList, [&store, environment](const Args&) {
    return with_list(store, environment, [](const std::vector<RecentEntry>&) {
      return std::optional<std::vector<RecentEntry>>();
    });
  });

  dispatcher.add(protocol::command::kRecentPush, [&store, environment](const Args& args) {
    const std::string path = args.text("path");
    const std::string key = normalised_recent_path(path);
    const int64_t mtime = path_mtime(path);
    const int64_t now = environment.now_millis();
    return with_list(store, environment, [&](const std::vector<RecentEntry>& entries) {
      std::vector<RecentEntry> next = without(entries, key);
      // The old entry was removed above, so reopening a file moves it to the front. With 20 other
      // entries the list grows to 21, and the resize drops the last, least recently pushed one.
      next.insert(next.begin(), RecentEntry{key, mtime, now});
      if (next.size() > kRecentLimit) next.resize(kRecentLimit);
      return std::optional(std::move(next));
    });
  });

  dispatcher.add(protocol::command::kRecentRemove, [&store, environment](const Args& args) {
    const std::string key = normalised_recent_path(args.text("path"));
    return with_list(store, environment, [&](const std::vector<RecentEntry>& entries) {
      // Returns a list even when nothing matched, so a removal always rewrites the file.
      return std::optional(without(entries, key));
    });
  });
}

}  // namespace zarvel
