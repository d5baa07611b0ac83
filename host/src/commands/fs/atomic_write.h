#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

// The temporary file beside a target: ".{name}.{pid}.mdwriter.tmp".
std::string document_temp_path(const std::string& canonical_target);

// Writes the bytes to the path in one step: readers see the old or the new
// content, never a mixture, and after a crash or any failure the target is
// as it was. With an expected time the write happens only when the file on
// disk still has that time (`conflict` otherwise, `not_found` when it is
// gone). Answers the `FileStat` of the written file.
Outcome<Json> write_document(const AllowedPaths& allowed, const std::string& path,
                             std::string_view bytes, std::optional<int64_t> expected_mtime);

}  // namespace zarvel
