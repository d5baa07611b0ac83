#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

// The temporary file beside a target: ".{name}.{pid}.mdwriter.tmp". A name
// too long for that pattern (over 255 bytes in all) keeps only as much of
// itself as fits, cut at a character boundary, followed by "~" and the
// FNV-1a hash of the whole name in hex.
std::string document_temp_name(const std::string& name);
std::string document_temp_path(const std::string& canonical_target);

// Writes the bytes to the path in one step: readers see the old or the new
// content, never a mixture, and after a crash or any failure the target is
// as it was. With an expected time the write happens only when the file on
// disk still has that time (`conflict` otherwise, `not_found` when it is
// gone). Answers the `FileStat` of the written file.
//
// The new file is a new inode renamed over the old one. It keeps the old
// file's permission bits, its owner and group where the system permits
// (always for root; for others only a group they belong to), and its
// extended attributes, POSIX ACLs among them, where the file system takes
// them. Other hard links to the old file keep the old content: they name the
// old inode, which the rename does not touch.
Outcome<Json> write_document(const AllowedPaths& allowed, const std::string& path,
                             std::string_view bytes, std::optional<int64_t> expected_mtime);

}  // namespace zarvel
