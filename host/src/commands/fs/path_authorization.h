#pragma once

#include <string>

#include "core/json.h"
#include "core/reply.h"
#include "state/state.h"

namespace zarvel {

// What a command is about to do with a path it was given.
enum class PathUse {
  Existing,  // read, list, watch or show something that must exist
  Write,     // write a file that may not exist yet
};

// The one check every host operation runs on a path from the page, before it
// touches the path: the canonical path, or the resolve error (`not_found` for
// an existing path that is missing, reported before any authorisation test;
// `not_a_file` / `io` canonicalizeParent for a write target), or
// `not_permitted` with the path as given when no declaration covers it.
Outcome<std::string> check_authorised(const AllowedPaths& allowed, const std::string& path,
                                      PathUse use = PathUse::Existing);

// `authorize_path`: records the path (a folder entry covers everything below
// it) and answers the `FileStat` of the path, or of its folder when the path
// does not exist yet. The entry stays even when reading that `FileStat` fails.
Outcome<Json> authorize_path(AllowedPaths& allowed, const std::string& path);

}  // namespace zarvel
