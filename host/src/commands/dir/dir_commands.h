#pragma once

#include <string>

#include "core/json.h"
#include "core/reply.h"
#include "lib/host_context.h"
#include "state/state.h"

namespace zarvel {

inline constexpr size_t kScanFileLimit = 2000;
// The root is level 0; folders down to this level are read.
inline constexpr int kScanDeepestLevel = 8;

// `list_dir`: one folder's entries, folders first, then by name order.
Outcome<Json> list_dir(const AllowedPaths& allowed, const std::string& path);

// `search_dir`: the files below the folder, breadth first, bounded by level
// and count; `truncated` tells that a bound cut the scan short.
Outcome<Json> search_dir(const AllowedPaths& allowed, const std::string& path, bool md_only);

// `list_dir` and `search_dir`.
void register_dir_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
