#pragma once

#include <string>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

// The check every command that touches an existing path runs first: the
// canonical path, `not_found` when it does not exist (before any
// authorisation test), or `not_permitted` with the path as given.
Outcome<std::string> check_authorised(const AllowedPaths& allowed, const std::string& path);

// `authorize_path`: records the path (a folder entry covers everything below
// it) and answers the `FileStat` of the path, or of its folder when the path
// does not exist yet. The entry stays even when reading that `FileStat` fails.
Outcome<Json> authorize_path(AllowedPaths& allowed, const std::string& path);

}  // namespace zarvel
