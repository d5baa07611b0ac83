/*
 * Turns paths from callers into one canonical spelling through realpath, so that later checks
 * compare like with like. A path that exists is resolved whole. A write target that does not
 * resolve is split instead: its folder is resolved and its last component joined back on
 * unchanged. Two helpers take a canonical path apart again at its last slash.
 */
#include "commands/fs/canonical_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zarvel {
namespace {

// With a null buffer realpath allocates the result itself, so it must be released with free, even
// if building the string throws.
std::optional<std::string> real_path(const std::string& path, int& error) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    error = errno;
    return std::nullopt;
  }
  return std::string(resolved.get());
}

// A path with a NUL byte inside is malformed: the system would see only the
// part before it, and every check must be about the path the caller sent.
bool malformed(const std::string& path) { return path.find('\0') != std::string::npos; }

// lstat looks at a link itself, so a dangling link passes here and fails only in real_path.
bool own_attributes_readable(const std::string& path) {
  struct stat info;
  return !path.empty() && !malformed(path) && ::lstat(path.c_str(), &info) == 0;
}

struct Split {
  std::string parent;
  std::string name;
};

// Splits off the last component the way a path library does: trailing slashes
// and trailing "." components are not names, ".." is no file name at all.
std::optional<Split> split_last_component(std::string path) {
  // Removing one kind of ending can expose the other, hence the loop: "/a/b/./" becomes "/a/b/.",
  // then "/a/b", which splits into "/a" and "b".
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "." || path == "/") return std::nullopt;
    if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
      path.resize(path.size() - 2);
      // "/." shrinks to nothing but means the root, which the next round refuses.
      if (path.empty()) path.push_back('/');
      continue;
    }
    break;
  }
  if (path.empty()) return std::nullopt;
  const size_t slash = path.find_last_of('/');
  Split split;
  if (slash == std::string::npos) {
    // A bare name leaves the parent empty; resolve_for_writing takes that as ".".
    split.name = path;
  } else {
    split.parent = slash == 0 ? "/" : path.substr(0, slash);
    split.name = path.substr(slash + 1);
  }
  if (split.name.empty() || split.name == "..") return std::nullopt;
  return split;
}

std::string join(std::string folder, const std::string& name) {
  // The root already ends in its slash; adding another would give a second spelling of the same
  // file.
  if (folder != "/") folder += '/';
  folder += name;
  return folder;
}

}  // namespace

Outcome<std::string> resolve_existing(const std::string& path) {
  if (!own_attributes_readable(path)) return HostError::not_found(path);
  int error = 0;
  auto canonical = real_path(path, error);
  // The errno is dropped on purpose of the contract: whatever stopped realpath, the caller gets
  // `not_found`.
  if (!canonical) return HostError::not_found(path);
  return *canonical;
}

Outcome<std::string> resolve_for_writing(const std::string& path) {
  int error = 0;
  // A file that exists is resolved in full, so a link yields its target. When that fails, as for a
  // new file, the folder and name are handled separately below.
  if (own_attributes_readable(path)) {
    if (auto canonical = real_path(path, error)) return *canonical;
  }
  if (malformed(path))
    return HostError::io(io_op::kCanonicalizeParent, system_error_detail(EINVAL));
  auto split = split_last_component(path);
  if (!split) return HostError::not_a_file(path);
  const std::string parent = split->parent.empty() ? "." : split->parent;
  auto folder = real_path(parent, error);
  if (!folder) return HostError::io(io_op::kCanonicalizeParent, system_error_detail(error));
  return join(*folder, split->name);
}

std::string parent_of(const std::string& canonical) {
  const size_t slash = canonical.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/notes.md" the slash is at 0, and an empty substring would not name the root.
  return slash == 0 ? "/" : canonical.substr(0, slash);
}

std::string file_name_of(const std::string& canonical) {
  const size_t slash = canonical.find_last_of('/');
  return slash == std::string::npos ? canonical : canonical.substr(slash + 1);
}

}  // namespace zarvel
