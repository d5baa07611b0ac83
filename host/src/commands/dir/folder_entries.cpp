/*
 * Reads one folder into typed entries and holds the name rules that decide which of them count.
 * Names and paths stay raw bytes here, and links are never followed when an entry's type is
 * settled, so a link to a folder is not a folder to callers.
 */
#include "commands/dir/folder_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <memory>

namespace zarvel {
namespace {

// Only A to Z are changed, so bytes of multi-byte characters pass through: "a.b.MD" gives "md",
// while "notes." and "README" give an empty string.
std::string ascii_lower_extension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return extension;
}

// Lets unique_ptr close the folder on every way out of read_folder.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool is_skipped_folder_name(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kSkipped = {".git", "node_modules", "target",
                                                               "dist"};
  for (const auto skipped : kSkipped) {
    if (name == skipped) return true;
  }
  return false;
}

bool has_markdown_extension(std::string_view name) {
  const std::string extension = ascii_lower_extension(name);
  return extension == "md" || extension == "markdown" || extension == "mdown" || extension == "mkd";
}

bool has_searchable_extension(std::string_view name) {
  return has_markdown_extension(name) || ascii_lower_extension(name) == "txt";
}

std::string join_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // The root already ends in a slash, so "/" and "a" give "/a", not "//a".
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::optional<std::vector<FolderEntry>> read_folder(const std::string& folder, int& error) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) {
    error = errno;
    return std::nullopt;
  }
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry item{std::string(name), join_path(folder, name), false, false, false};
    unsigned char type = entry->d_type;
    // Some file systems do not report a type here, so it is asked for separately. lstat describes
    // a link itself, which matches what d_type reports. Sockets, pipes and devices found this way
    // keep DT_UNKNOWN and are still returned, with all three flags false.
    if (type == DT_UNKNOWN) {
      struct stat info;
      if (::lstat(item.path.c_str(), &info) != 0) continue;
      type = S_ISDIR(info.st_mode)   ? DT_DIR
             : S_ISLNK(info.st_mode) ? DT_LNK
             : S_ISREG(info.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
    }
    item.is_folder = type == DT_DIR;
    item.is_link = type == DT_LNK;
    item.is_regular = type == DT_REG;
    entries.push_back(std::move(item));
  }
  return entries;
}

// Both arguments must already be lower-cased, as nothing is folded here. Digits compare as
// characters, so "note10" comes before "note2".
bool name_order_less(const std::string& a, const std::string& b) {
  // std::string compares as unsigned bytes through char_traits<char>::compare
  // (memcmp), which is UTF-8 code-point order with a prefix first.
  return a < b;
}

}  // namespace zarvel
