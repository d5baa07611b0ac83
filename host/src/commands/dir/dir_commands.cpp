/*
 * Answers the two folder queries, one for a single folder and one for a whole tree. Both pass the
 * path through check_authorised first and work only with the resolved path it returns. Entries
 * then come from read_folder as raw bytes, are filtered, turned into valid UTF-8 for the reply and
 * sorted by lower-cased name. The tree walk keeps its pending folders in a queue, so files are met
 * level by level until a bound stops it.
 */
#include "commands/dir/dir_commands.h"

#include <algorithm>
#include <deque>

#include "commands/dir/folder_entries.h"
#include "commands/fs/path_authorization.h"
#include "core/text_case.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

// Keeps the key beside its record, so a name is lowered once per entry and not again in each
// comparison.
struct Sortable {
  std::string lowered;
  Json record;
};

// The sort key of a name: its text form, lower-cased.
std::string sort_key(const std::string& name_text) { return lower_full(name_text); }

}  // namespace

Outcome<Json> list_dir(const AllowedPaths& allowed, const std::string& path) {
  auto checked = check_authorised(allowed, path);
  if (auto* error = std::get_if<HostError>(&checked)) return *error;
  const std::string& folder = std::get<std::string>(checked);

  int error_number = 0;
  auto entries = read_folder(folder, error_number);
  if (!entries) return HostError::io(io_op::kReadDir, system_error_detail(error_number));

  std::vector<Sortable> folders, others;
  for (const FolderEntry& entry : *entries) {
    // Tested on the raw name and for folders only: a plain file called "target" is still listed.
    if (entry.is_folder && is_skipped_folder_name(entry.name)) continue;
    const std::string name = to_valid_utf8(entry.name);
    Json record = Json::object();
    record["name"] = name;
    record["path"] = to_valid_utf8(entry.path);
    record["isDir"] = entry.is_folder;
    record["hasMd"] = !entry.is_folder && has_markdown_extension(name);
    (entry.is_folder ? folders : others).push_back({sort_key(name), std::move(record)});
  }
  const auto by_name = [](const Sortable& a, const Sortable& b) {
    return name_order_less(a.lowered, b.lowered);
  };
  // Names with equal keys, such as "A.md" and "a.md", keep the order in which the system listed
  // them.
  std::stable_sort(folders.begin(), folders.end(), by_name);
  std::stable_sort(others.begin(), others.end(), by_name);

  Json list = Json::array();
  for (auto* group : {&folders, &others}) {
    for (Sortable& item : *group) list.push_back(std::move(item.record));
  }
  Json result = Json::object();
  result["entries"] = std::move(list);
  return result;
}

Outcome<Json> search_dir(const AllowedPaths& allowed, const std::string& path, bool md_only) {
  auto checked = check_authorised(allowed, path);
  if (auto* error = std::get_if<HostError>(&checked)) return *error;

  struct Found {
    int depth;
    std::string lowered;
    std::string name;
    std::string path;
  };
  std::vector<Found> found;
  bool truncated = false;
  std::deque<std::pair<std::string, int>> queue{{std::get<std::string>(checked), 0}};

  while (!queue.empty() && found.size() < kScanFileLimit) {
    auto [folder, level] = std::move(queue.front());
    queue.pop_front();
    // The error number is dropped, so even an unreadable root gives a successful reply with no
    // files, where list_dir returns an error.
    int ignored = 0;
    auto entries = read_folder(folder, ignored);
    if (!entries) continue;  // unreadable folders are passed over silently
    for (FolderEntry& entry : *entries) {
      if (entry.is_folder) {
        if (is_skipped_folder_name(entry.name)) continue;
        // A folder met while reading level 8 would be level 9, so it is not queued and the result
        // is marked as cut short.
        if (level >= kScanDeepestLevel) {
          truncated = true;
        } else {
          // The raw path is queued because it must be opened later; the UTF-8 form could name
          // something else if bytes were replaced.
          queue.emplace_back(std::move(entry.path), level + 1);
        }
        continue;
      }
      const std::string name = to_valid_utf8(entry.name);
      if (md_only && !has_markdown_extension(name)) continue;
      // Checked after the filters, so only a file that would have been the 2001st result gets
      // here. The break leaves just the inner loop; emptying the queue ends the outer one.
      if (found.size() == kScanFileLimit) {
        truncated = true;
        queue.clear();
        break;
      }
      found.push_back({level + 1, sort_key(name), name, to_valid_utf8(entry.path)});
    }
  }

  // Files of equal depth from different folders are merged into one name order; a file directly in
  // the root has depth 1.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    return name_order_less(a.lowered, b.lowered);
  });
  Json files = Json::array();
  for (Found& file : found) {
    Json record = Json::object();
    record["name"] = std::move(file.name);
    record["path"] = std::move(file.path);
    record["depth"] = file.depth;
    files.push_back(std::move(record));
  }
  Json result = Json::object();
  result["files"] = std::move(files);
  result["truncated"] = truncated;
  return result;
}

void register_dir_commands(Dispatcher& dispatcher, HostContext& context) {
  // Both handlers capture this reference, so the state behind it must outlive their use in the
  // dispatcher.
  const AllowedPaths& allowed = context.states.get<AllowedPaths>();
  dispatcher.add(protocol::command::kListDir, [&allowed](const Args& args) {
    return reply_from(list_dir(allowed, args.text("path")));
  });
  dispatcher.add(protocol::command::kSearchDir, [&allowed](const Args& args) {
    const std::string path = args.text("path");
    const bool md_only = args.boolean("mdOnly");
    return reply_from(search_dir(allowed, path, md_only));
  });
}

}  // namespace zarvel
