/*
 * Decides which paths the page may use. Each path is made canonical first and then compared with
 * AllowedPaths, which holds both declared and handed paths. The host hands paths over, the page
 * declares them, and a file operation later passes check_authorised only if a declaration covers
 * its path.
 */
#include "commands/fs/path_authorization.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <string_view>

#include "commands/fs/canonical_path.h"
#include "commands/fs/file_stat.h"

namespace zarvel {

Outcome<std::string> check_authorised(const AllowedPaths& allowed, const std::string& path,
                                      PathUse use) {
  // Only the Write use accepts a file that does not exist yet.
  auto canonical = use == PathUse::Write ? resolve_for_writing(path) : resolve_existing(path);
  if (std::holds_alternative<HostError>(canonical)) return canonical;
  if (!allowed.covers(std::get<std::string>(canonical))) return HostError::not_permitted(path);
  return canonical;
}

namespace {

bool has_document_extension(const std::string& canonical) {
  static constexpr std::array<std::string_view, 6> extensions = {"md",  "markdown", "mdown",
                                                                 "mkd", "txt",      "text"};
  const std::string name = file_name_of(canonical);
  const size_t dot = name.find_last_of('.');
  // A name such as ".txt" is a hidden file without an extension. Only the last dot counts:
  // "notes.MD" gives "md" and is accepted, "a.txt.sh" gives "sh" and is not.
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto known : extensions) {
    if (extension == known) return true;
  }
  return false;
}

}  // namespace

bool may_declare(const AllowedPaths& allowed, const std::string& canonical) {
  if (allowed.covers(canonical) || allowed.handed(canonical)) return true;
  struct stat info;
  const bool is_folder = ::stat(canonical.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  // Folders are settled before the extension test, or a folder named "x.md" would pass as a
  // document. A path that stat cannot read counts as no folder and is judged by its extension.
  if (is_folder) return allowed.holds_handed(canonical);
  return has_document_extension(canonical);
}

Outcome<Json> declare_path(AllowedPaths& allowed, const std::string& path) {
  auto resolved = resolve_for_writing(path);
  if (auto* error = std::get_if<HostError>(&resolved)) return *error;
  // authorize_path records without asking, so declarations from the page have to pass this test
  // first.
  if (!may_declare(allowed, std::get<std::string>(resolved))) return HostError::not_permitted(path);
  return authorize_path(allowed, path);
}

void hand_to_page(AllowedPaths& allowed, const std::string& path) {
  auto canonical = resolve_existing(path);
  // Handing over is not yet a declaration; it lets a later declare_path for this file or its
  // folder succeed.
  if (auto* resolved = std::get_if<std::string>(&canonical)) allowed.hand(*resolved);
}

Outcome<Json> authorize_path(AllowedPaths& allowed, const std::string& path) {
  auto resolved = resolve_for_writing(path);
  if (auto* error = std::get_if<HostError>(&resolved)) return *error;
  const std::string& canonical = std::get<std::string>(resolved);

  struct stat info;
  const bool is_folder = ::stat(canonical.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  // The folder flag makes the entry cover what lies below it, so it is taken from the file system,
  // not from the path's spelling.
  allowed.insert(canonical, is_folder);

  const bool exists = ::lstat(canonical.c_str(), &info) == 0;
  // For a new "/d/new.md" the answer describes "/d".
  return file_stat(exists ? canonical : parent_of(canonical));
}

}  // namespace zarvel
