#pragma once

#include <string>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

// `fs_read`: the whole file as strict UTF-8 text (a byte-order mark stays as
// U+FEFF, line endings untouched) with the time and size read before it.
Outcome<Json> read_text_file(const AllowedPaths& allowed, const std::string& path);

}  // namespace zarvel
