/*
 * Opens canonical paths by walking from the root with openat, each step relative to the descriptor
 * of the folder before it, so no link is followed on the way. UniqueFd owns every descriptor,
 * which closes them on each early return.
 */
#include "commands/fs/folder_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "commands/fs/canonical_path.h"

namespace zarvel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the new one is taken; without the self-assignment test
    // that would close the one being kept.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd open_folder_no_links(const std::string& canonical_folder, int& error) {
  if (canonical_folder.empty() || canonical_folder.front() != '/') {
    error = EINVAL;
    return UniqueFd();
  }
  // O_PATH asks for no read permission on the folders, only search permission along the way, and
  // still serves as a base for openat.
  constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd folder(::open("/", kFolderFlags));
  if (!folder) {
    error = errno;
    return folder;
  }
  size_t start = 1;
  while (start < canonical_folder.size()) {
    size_t end = canonical_folder.find('/', start);
    if (end == std::string::npos) end = canonical_folder.size();
    const std::string component = canonical_folder.substr(start, end - start);
    start = end + 1;
    // A doubled slash gives an empty component, which openat would refuse with ENOENT.
    if (component.empty()) continue;
    UniqueFd next(::openat(folder.get(), component.c_str(), kFolderFlags));
    if (!next) {
      error = errno;
      return UniqueFd();
    }
    // The move closes the previous folder, so a deep path holds at most two descriptors at a time.
    folder = std::move(next);
  }
  return folder;
}

UniqueFd open_entry_no_links(const std::string& canonical, int flags, int& error) {
  UniqueFd folder = open_folder_no_links(parent_of(canonical), error);
  if (!folder) return folder;
  UniqueFd entry(::openat(folder.get(), file_name_of(canonical).c_str(),
                          flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!entry) error = errno;
  return entry;
}

}  // namespace zarvel
