/*
 * Turns file attributes into the `FileStat` record that commands answer with, either from
 * attributes already read or from a fresh stat of the path.
 */
#include "commands/fs/file_stat.h"

#include <cerrno>

#include "core/utf8.h"

namespace zarvel {

int64_t mtime_millis(const struct stat& info) {
  const int64_t seconds = info.st_mtim.tv_sec;
  const int64_t nanos = info.st_mtim.tv_nsec;
  // Negative seconds are clamped before the division, so callers never see a negative time.
  if (seconds < 0 || (seconds == 0 && nanos == 0)) return 0;
  return seconds * 1000 + nanos / 1000000;
}

Json file_stat_record(const std::string& canonical, const struct stat& info) {
  Json record = Json::object();
  // File names here may hold any bytes, but JSON text must be UTF-8.
  record["path"] = to_valid_utf8(canonical);
  record["size"] = static_cast<uint64_t>(info.st_size);
  record["mtime"] = mtime_millis(info);
  record["isDir"] = S_ISDIR(info.st_mode);
  return record;
}

Outcome<Json> file_stat(const std::string& canonical) {
  struct stat info;
  if (::stat(canonical.c_str(), &info) != 0) {
    return HostError::io(io_op::kStat, system_error_detail(errno));
  }
  return file_stat_record(canonical, info);
}

}  // namespace zarvel
