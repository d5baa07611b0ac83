#include "commands/fs/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "commands/fs/file_stat.h"
#include "commands/fs/folder_fd.h"
#include "commands/fs/path_authorization.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

// Reads to the end even when the file grew since its size was taken. The
// buffer has the expected size up front, and the end is confirmed with a
// small probe so that a file of exactly that size is never copied.
bool read_all(int fd, size_t expected_size, size_t limit, std::string& out, int& error) {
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
    if (filled + static_cast<size_t>(got) > limit) {
      error = EFBIG;
      return false;
    }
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

Outcome<Json> read_text_file(const AllowedPaths& allowed, const std::string& path, uint64_t limit) {
  auto checked = check_authorised(allowed, path);
  if (auto* error = std::get_if<HostError>(&checked)) return *error;
  const std::string& canonical = std::get<std::string>(checked);

  // What is read is what was checked: the open follows no link, so a link
  // swapped in since the check fails instead of reaching another file, and
  // the attributes come from the open descriptor.
  int error = 0;
  UniqueFd fd = open_entry_no_links(canonical, O_RDONLY, error);
  if (!fd) {
    if (error == ENOENT) return HostError::not_found(path);
    return HostError::io(io_op::kRead, system_error_detail(error));
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return HostError::io(io_op::kStat, system_error_detail(errno));
  // Only regular files: a folder has no text, and a pipe or device could
  // block the main thread for ever.
  if (!S_ISREG(info.st_mode)) return HostError::not_a_file(canonical);
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > limit) return HostError::too_large(canonical, size, limit);
  // Reads from here on wait for the data, as reads of a regular file do.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

  std::string bytes;
  bool complete = false;
  try {
    complete =
        read_all(fd.get(), static_cast<size_t>(size), static_cast<size_t>(limit), bytes, error);
  } catch (const std::bad_alloc&) {
    // A file larger than the memory the process may have is a failed read, not a crash.
    error = ENOMEM;
  } catch (const std::length_error&) {
    error = ENOMEM;
  }
  // A file that grew past the limit while it was read.
  if (!complete && error == EFBIG) {
    const bool known = ::fstat(fd.get(), &info) == 0 && static_cast<uint64_t>(info.st_size) > limit;
    return HostError::too_large(canonical, known ? info.st_size : limit + 1, limit);
  }
  fd = UniqueFd();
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
