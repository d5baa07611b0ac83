#include "commands/search/search_walk.h"

#include <algorithm>

#include "commands/dir/folder_entries.h"
#include "commands/search/search_limits.h"

namespace zarvel {

std::optional<SearchFiles> walk_search_files(const std::string& root,
                                             const std::function<bool()>& still_current) {
  SearchFiles files;
  std::vector<std::pair<std::string, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [folder, level] = std::move(stack.back());
    stack.pop_back();
    if (!still_current()) return std::nullopt;
    int ignored = 0;
    auto entries = read_folder(folder, ignored);
    if (!entries) continue;
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (FolderEntry& entry : *entries) {
      if (entry.is_link) continue;
      if (entry.is_folder) {
        if (level < search_limits::kDeepestLevel && !is_skipped_folder_name(entry.name)) {
          stack.emplace_back(std::move(entry.path), level + 1);
        }
        continue;
      }
      if (!entry.is_regular || !has_searchable_extension(entry.name)) continue;
      files.paths.push_back(std::move(entry.path));
      if (files.paths.size() == search_limits::kFiles) {
        files.truncated = true;
        return files;
      }
    }
  }
  return files;
}

}  // namespace zarvel
