#include "commands/fs/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "commands/fs/canonical_path.h"
#include "commands/fs/file_stat.h"
#include "commands/fs/folder_fd.h"
#include "commands/fs/path_authorization.h"

namespace zarvel {
namespace {

constexpr size_t kNameMax = 255;  // bytes in one file name, on every common file system
constexpr std::string_view kTempSuffix = ".mdwriter.tmp";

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

uint64_t fnv1a64(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The longest prefix of `name` of at most `limit` bytes that does not end
// inside a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view name, size_t limit) {
  if (name.size() <= limit) return name;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// What is kept of the file being replaced: the new file is a different
// inode, so whatever is not copied is lost.
struct Kept {
  mode_t mode;
  uid_t owner;
  gid_t group;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The extended attributes of the old file, POSIX ACLs included (they are
// the attributes "system.posix_acl_access" and "system.posix_acl_default").
// A file that cannot be opened for reading, or a file system without
// attributes, gives none.
std::vector<std::pair<std::string, std::string>> attributes_of(int folder,
                                                               const std::string& name) {
  std::vector<std::pair<std::string, std::string>> kept;
  UniqueFd old(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!old) return kept;
  const ssize_t size = ::flistxattr(old.get(), nullptr, 0);
  if (size <= 0) return kept;
  std::string names(static_cast<size_t>(size), '\0');
  const ssize_t got = ::flistxattr(old.get(), names.data(), names.size());
  if (got <= 0) return kept;
  names.resize(static_cast<size_t>(got));
  for (size_t start = 0; start < names.size();) {
    const std::string key(names.c_str() + start);
    start += key.size() + 1;
    if (key.empty()) continue;
    const ssize_t length = ::fgetxattr(old.get(), key.c_str(), nullptr, 0);
    if (length < 0) continue;
    std::string value(static_cast<size_t>(length), '\0');
    const ssize_t read = ::fgetxattr(old.get(), key.c_str(), value.data(), value.size());
    if (read < 0) continue;
    value.resize(static_cast<size_t>(read));
    kept.emplace_back(key, std::move(value));
  }
  return kept;
}

// Owner and group first (permitted to the file's owner for a group it is in,
// and to root), then the permission bits, then the attributes, whose ACL
// would otherwise be narrowed by the later mode change. Each that the
// system refuses is left at its default; the save goes on.
void apply(int fd, const Kept& kept) {
  if (::fchown(fd, kept.owner, kept.group) != 0) {
    if (::fchown(fd, static_cast<uid_t>(-1), kept.group) != 0) {
      // Not permitted: the new file keeps the writer's owner and group.
    }
  }
  ::fchmod(fd, kept.mode);
  for (const auto& [key, value] : kept.attributes) {
    ::fsetxattr(fd, key.c_str(), value.data(), value.size(), 0);
  }
}

// Create, write, flush, close and rename, all inside the folder opened
// without links: on any failure the temporary file is gone and the target
// untouched.
std::optional<HostError> replace_via_temp(int folder, const std::string& name,
                                          const std::string& temp, std::string_view bytes,
                                          const std::optional<Kept>& kept) {
  auto fail = [&](std::string_view operation, int error) {
    ::unlinkat(folder, temp.c_str(), 0);
    return HostError::io(operation, system_error_detail(error));
  };
  // A stale temporary file from an earlier crash is removed rather than
  // truncated in place: truncating would follow a link planted at that name,
  // or empty another file that shares its inode through a hard link.
  ::unlinkat(folder, temp.c_str(), 0);
  const int fd =
      ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               kept ? kept->mode : 0666);
  if (fd < 0) return fail(io_op::kCreateTemp, errno);
  if (kept) apply(fd, *kept);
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
  if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
    return fail(io_op::kRenameTemp, errno);
  }
  // Makes the rename itself durable; the new content is already visible, so
  // a failure here cannot be undone and is not reported as a failed save.
  UniqueFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable) ::fsync(readable.get());
  return std::nullopt;
}

}  // namespace

std::string document_temp_name(const std::string& name) {
  const std::string tail = "." + std::to_string(::getpid()) + std::string(kTempSuffix);
  if (1 + name.size() + tail.size() <= kNameMax) return "." + name + tail;
  // Too long for one name: a prefix of the name and a hash of all of it, so
  // two long names that share the prefix still get different temporaries.
  char hash[18];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(fnv1a64(name)));
  const size_t room = kNameMax - 1 - tail.size() - (sizeof hash - 1);
  return "." + std::string(utf8_prefix(name, room)) + hash + tail;
}

std::string document_temp_path(const std::string& canonical_target) {
  std::string temp = parent_of(canonical_target);
  if (temp != "/") temp += '/';
  return temp + document_temp_name(file_name_of(canonical_target));
}

Outcome<Json> write_document(const AllowedPaths& allowed, const std::string& path,
                             std::string_view bytes, std::optional<int64_t> expected_mtime) {
  auto resolved = check_authorised(allowed, path, PathUse::Write);
  if (auto* error = std::get_if<HostError>(&resolved)) return *error;
  const std::string& target = std::get<std::string>(resolved);

  // Everything from here works inside the folder as it was resolved: a
  // folder swapped for a link since then fails to open.
  int error = 0;
  UniqueFd folder = open_folder_no_links(parent_of(target), error);
  if (!folder) return HostError::io(io_op::kCreateTemp, system_error_detail(error));
  const std::string name = file_name_of(target);

  struct stat info;
  const bool exists = ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  // The target was resolved through every link; a link at its name now was
  // put there since. Renaming over it would leave its target alone, but the
  // page asked for a file, not for a link to be replaced.
  if (exists && S_ISLNK(info.st_mode)) return HostError::not_a_file(path);
  if (expected_mtime) {
    if (!exists) return HostError::not_found(path);
    const int64_t actual = mtime_millis(info);
    if (actual != *expected_mtime) return HostError::conflict(*expected_mtime, actual);
  }
  std::optional<Kept> kept;
  if (exists && S_ISREG(info.st_mode)) {
    kept = Kept{info.st_mode & 07777, info.st_uid, info.st_gid, attributes_of(folder.get(), name)};
  }

  if (auto failure = replace_via_temp(folder.get(), name, document_temp_name(name), bytes, kept)) {
    return *failure;
  }
  return file_stat(target);
}

}  // namespace zarvel
