/*
 * Holds the parts of the recent list that need no lock: finding the folder, resolving paths, and
 * converting entries from and to JSON. The stored file and the command answer share entry_object,
 * so their common fields keep the same names.
 */
#include "commands/recent/recent_store.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace zarvel {

std::optional<std::string> config_folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative value is skipped rather than joined to the working directory, and HOME is tried
  // next.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zarvel";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/zarvel";
  return std::nullopt;
}

std::string normalised_recent_path(const std::string& path) {
  // realpath() would stop at an embedded NUL and resolve another path, so such text is returned as
  // it is.
  if (path.empty() || path.find('\0') != std::string::npos) return path;
  // With a null buffer realpath() allocates the result with malloc, so free must release it.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

std::vector<RecentEntry> parse_recent(std::string_view bytes) {
  // With exceptions off, malformed text gives a discarded value, which fails the array check
  // below.
  const Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<RecentEntry> entries;
  for (const Json& item : parsed) {
    // One bad item discards the whole list, including entries already read.
    if (!item.is_object()) return {};
    auto path = item.find("path");
    auto mtime = item.find("mtime");
    auto opened = item.find("openedAt");
    if (path == item.end() || !path->is_string()) return {};
    if (mtime == item.end() || !mtime->is_number_integer()) return {};
    if (opened == item.end() || !opened->is_number_integer()) return {};
    entries.push_back({path->get<std::string>(), mtime->get<int64_t>(), opened->get<int64_t>()});
  }
  return entries;
}

namespace {

Json entry_object(const RecentEntry& entry) {
  Json object = Json::object();
  object["path"] = entry.path;
  object["mtime"] = entry.mtime;
  object["openedAt"] = entry.opened_at;
  return object;
}

}  // namespace

std::string serialize_recent(const std::vector<RecentEntry>& entries) {
  Json array = Json::array();
  for (const auto& entry : entries) array.push_back(entry_object(entry));
  // Paths that are not UTF-8 are stored with replacement characters rather
  // than failing the whole list.
  return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json recent_items(const std::vector<RecentEntry>& entries) {
  Json items = Json::array();
  for (const auto& entry : entries) {
    Json item = entry_object(entry);
    struct stat info {};
    // stat() follows links, so a dangling link is not valid, while an existing folder is.
    item["valid"] = !entry.path.empty() && ::stat(entry.path.c_str(), &info) == 0;
    items.push_back(std::move(item));
  }
  Json answer = Json::object();
  answer["items"] = std::move(items);
  return answer;
}

}  // namespace zarvel
