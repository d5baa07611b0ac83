#include "commands/fs/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "commands/fs/file_stat.h"
#include "commands/fs/path_authorization.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

// Reads to the end even when the file grew since its size was taken. The
// buffer has the expected size up front, and the end is confirmed with a
// small probe so that a file of exactly that size is never copied.
bool read_all(int fd, size_t expected_size, std::string& out, int& error) {
  out.resize(expected_size);
  size_t filled = 0;
  char probe[4096];
  for (;;) {
    const bool full = filled == out.size();
    char* into = full ? probe : out.data() + filled;
    const size_t room = full ? sizeof probe : out.size() - filled;
    const ssize_t got = ::read(fd, into, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (got == 0) break;
    if (full) {
      out.append(probe, static_cast<size_t>(got));
      out.resize(out.capacity());
    }
    filled += static_cast<size_t>(got);
  }
  out.resize(filled);
  return true;
}

}  // namespace

Outcome<Json> read_text_file(const AllowedPaths& allowed, const std::string& path) {
  auto checked = check_authorised(allowed, path);
  if (auto* error = std::get_if<HostError>(&checked)) return *error;
  const std::string& canonical = std::get<std::string>(checked);

  struct stat info;
  if (::stat(canonical.c_str(), &info) != 0) {
    return HostError::io(io_op::kStat, system_error_detail(errno));
  }
  // Only regular files: a folder has no text, and a pipe or device could
  // block the main thread for ever.
  if (!S_ISREG(info.st_mode)) return HostError::not_a_file(canonical);

  const int fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HostError::io(io_op::kRead, system_error_detail(errno));
  std::string bytes;
  int error = 0;
  bool complete = false;
  try {
    complete = read_all(fd, static_cast<size_t>(info.st_size), bytes, error);
  } catch (const std::bad_alloc&) {
    // A file larger than the memory the process may have is a failed read, not a crash.
    error = ENOMEM;
  } catch (const std::length_error&) {
    error = ENOMEM;
  }
  ::close(fd);
  if (!complete) return HostError::io(io_op::kRead, system_error_detail(error));

  if (!is_valid_utf8(bytes)) return HostError::invalid_utf8(canonical);

  // Members are placed first and the bytes moved in last: growing the
  // record's member list copies the members already in it.
  Json content = {{"content", ""},
                  {"mtime", mtime_millis(info)},
                  {"size", static_cast<uint64_t>(info.st_size)}};
  content["content"].get_ref<std::string&>().swap(bytes);
  return content;
}

}  // namespace zarvel
