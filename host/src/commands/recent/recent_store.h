#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

inline constexpr size_t kRecentLimit = 20;
inline constexpr const char* kRecentFileName = "recent-files.json";

// The per-user configuration folder: $XDG_CONFIG_HOME/zarvel when that is an
// absolute path, otherwise $HOME/.config/zarvel; none when neither is known.
std::optional<std::string> config_folder();

// The canonical path when the path exists, otherwise the text unchanged.
std::string normalised_recent_path(const std::string& path);

// The entries of a stored file. Anything that is not an array of objects each
// with a text `path` and integer `mtime` and `openedAt` reads as an empty list.
std::vector<RecentEntry> parse_recent(std::string_view bytes);

// The compact form the file holds: no spaces, no line breaks, no final newline.
std::string serialize_recent(const std::vector<RecentEntry>& entries);

// The answer of every recent command: {"items": [...]} with `valid` read now.
Json recent_items(const std::vector<RecentEntry>& entries);

// Where the list lives and what time it is; tests replace either.
struct RecentEnvironment {
  std::function<std::optional<std::string>()> folder = config_folder;
  std::function<int64_t()> now_millis;
};

}  // namespace zarvel
