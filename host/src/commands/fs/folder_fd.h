#pragma once

#include <string>

namespace zarvel {

// A file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Paths are checked as canonical text and used later; between the two, a
// folder on the way could be swapped for a link to somewhere else. These
// open a canonical path one component at a time from the root without
// following any link: a canonical path has none, so a link met on the way
// was put there since, and the open fails with ELOOP (or ENOTDIR) instead
// of reaching another place. `error` gets the errno of a failure.

// The folder itself, usable as the base of the *at calls.
UniqueFd open_folder_no_links(const std::string& canonical_folder, int& error);

// An existing entry of a canonical path, opened with `flags` plus
// O_NOFOLLOW, O_NONBLOCK (a FIFO swapped in must not block the main thread
// in open; callers fstat the descriptor before reading) and O_CLOEXEC.
UniqueFd open_entry_no_links(const std::string& canonical, int flags, int& error);

}  // namespace zarvel
