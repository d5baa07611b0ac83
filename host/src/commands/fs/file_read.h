#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

// The largest file `fs_read` answers with: above the editor's default open
// limit of 100 MB, and far enough below what the page's script engine can
// take as one string that building the reply never exhausts memory.
inline constexpr uint64_t kTextReadLimit = 128ull * 1024 * 1024;

// `fs_read`: the whole file as strict UTF-8 text (a byte-order mark stays as
// U+FEFF, line endings untouched) with the time and size read before it.
// A file above `limit` is `too_large` and is not read at all. The file is
// opened without following links on the way and without blocking on a FIFO.
Outcome<Json> read_text_file(const AllowedPaths& allowed, const std::string& path,
                             uint64_t limit = kTextReadLimit);

}  // namespace zarvel
