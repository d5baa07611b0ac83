#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// Tool folders that neither the listing, the scan nor the content search
// enters. Compared with the whole name, exactly.
bool is_skipped_folder_name(std::string_view name);

// "md", "markdown", "mdown" or "mkd", ASCII case ignored. The extension is what
// follows the last dot, unless that dot starts the name (".md" has none).
bool has_markdown_extension(std::string_view name);

// Markdown or "txt" (ASCII case ignored): the files the content search reads.
bool has_searchable_extension(std::string_view name);

// One entry of a folder as the system listed it.
struct FolderEntry {
  std::string name;  // raw bytes, as the system gave them
  std::string path;  // folder + "/" + name, raw bytes
  bool is_folder;    // a directory that is not itself a link
  bool is_link;
  bool is_regular;  // a regular file that is not a link
};

// Lists one folder; entries whose type cannot be read are dropped. Nothing when
// the folder cannot be opened, with the errno in `error`.
std::optional<std::vector<FolderEntry>> read_folder(const std::string& folder, int& error);

// The path of an entry below a canonical folder.
std::string join_path(const std::string& folder, std::string_view name);

// Name order of the listing and the scan: Unicode lower-case forms compared
// byte by byte in UTF-8, a prefix first.
bool name_order_less(const std::string& lowered_a, const std::string& lowered_b);

}  // namespace zarvel
