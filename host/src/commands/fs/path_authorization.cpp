#include "commands/fs/path_authorization.h"

#include <sys/stat.h>

#include "commands/fs/canonical_path.h"
#include "commands/fs/file_stat.h"

namespace zarvel {

Outcome<std::string> check_authorised(const AllowedPaths& allowed, const std::string& path,
                                      PathUse use) {
  auto canonical = use == PathUse::Write ? resolve_for_writing(path) : resolve_existing(path);
  if (std::holds_alternative<HostError>(canonical)) return canonical;
  if (!allowed.covers(std::get<std::string>(canonical))) return HostError::not_permitted(path);
  return canonical;
}

Outcome<Json> authorize_path(AllowedPaths& allowed, const std::string& path) {
  auto resolved = resolve_for_writing(path);
  if (auto* error = std::get_if<HostError>(&resolved)) return *error;
  const std::string& canonical = std::get<std::string>(resolved);

  struct stat info;
  const bool is_folder = ::stat(canonical.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  allowed.insert(canonical, is_folder);

  const bool exists = ::lstat(canonical.c_str(), &info) == 0;
  return file_stat(exists ? canonical : parent_of(canonical));
}

}  // namespace zarvel
