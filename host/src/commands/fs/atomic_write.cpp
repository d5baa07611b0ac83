#include "commands/fs/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands/fs/canonical_path.h"
#include "commands/fs/file_stat.h"
#include "commands/fs/path_authorization.h"

namespace zarvel {
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// A stale temporary file from an earlier crash is removed rather than
// truncated in place: truncating would follow a link planted at that name,
// or empty another file that shares its inode through a hard link.
int create_fresh(const std::string& temp, mode_t mode) {
  ::unlink(temp.c_str());
  return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Makes the rename itself durable; the new content is already visible, so a
// failure here cannot be undone and is not reported as a failed save.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Create, write, flush, close and rename: on any failure the temporary file
// is gone and the target untouched.
std::optional<HostError> replace_via_temp(const std::string& target, const std::string& temp,
                                          std::string_view bytes, std::optional<mode_t> kept_mode) {
  auto fail = [&](std::string_view operation, int error) {
    ::unlink(temp.c_str());
    return HostError::io(operation, system_error_detail(error));
  };
  const int fd = create_fresh(temp, kept_mode.value_or(0666));
  if (fd < 0) return fail(io_op::kCreateTemp, errno);
  // The umask applied at creation; a replaced file keeps its exact permission
  // bits so that a private note stays private.
  if (kept_mode) ::fchmod(fd, *kept_mode);
  if (!write_all(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    return fail(io_op::kWriteTemp, error);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(io_op::kSyncTemp, error);
  }
  // A late write-back error can surface only here.
  if (::close(fd) != 0) return fail(io_op::kSyncTemp, errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(io_op::kRenameTemp, errno);
  sync_folder(parent_of(target));
  return std::nullopt;
}

}  // namespace

std::string document_temp_path(const std::string& canonical_target) {
  std::string temp = parent_of(canonical_target);
  if (temp != "/") temp += '/';
  temp += '.';
  temp += file_name_of(canonical_target);
  temp += '.';
  temp += std::to_string(::getpid());
  temp += ".mdwriter.tmp";
  return temp;
}

Outcome<Json> write_document(const AllowedPaths& allowed, const std::string& path,
                             std::string_view bytes, std::optional<int64_t> expected_mtime) {
  auto resolved = check_authorised(allowed, path, PathUse::Write);
  if (auto* error = std::get_if<HostError>(&resolved)) return *error;
  const std::string& target = std::get<std::string>(resolved);

  struct stat info;
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (expected_mtime) {
    if (!exists) return HostError::not_found(path);
    const int64_t actual = mtime_millis(info);
    if (actual != *expected_mtime) return HostError::conflict(*expected_mtime, actual);
  }
  std::optional<mode_t> kept_mode;
  if (exists && S_ISREG(info.st_mode)) kept_mode = info.st_mode & 0777;

  if (auto error = replace_via_temp(target, document_temp_path(target), bytes, kept_mode)) {
    return *error;
  }
  return file_stat(target);
}

}  // namespace zarvel
