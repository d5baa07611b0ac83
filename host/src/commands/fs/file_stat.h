#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "core/json.h"
#include "core/reply.h"

namespace zarvel {

// Whole milliseconds since the Unix epoch, truncated; 0 at or before the epoch.
int64_t mtime_millis(const struct stat& info);

// The `FileStat` record {path, size, mtime, isDir} of attributes already read.
Json file_stat_record(const std::string& canonical, const struct stat& info);

// Reads the attributes (following links) and builds the `FileStat`; a failure
// is `io` stat.
Outcome<Json> file_stat(const std::string& canonical);

}  // namespace zarvel
