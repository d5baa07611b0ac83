#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvel {

struct SearchFiles {
  std::vector<std::string> paths;  // raw bytes: the canonical root joined with entry names
  bool truncated = false;          // the file cap stopped the walk
};

// Collects the files a content search reads, depth first: a folder's own files
// (in name order) before its subfolders, which are visited in descending name
// order. Links are never followed. Nothing when `still_current` said no before
// a folder was read.
std::optional<SearchFiles> walk_search_files(const std::string& root,
                                             const std::function<bool()>& still_current);

}  // namespace zarvel
