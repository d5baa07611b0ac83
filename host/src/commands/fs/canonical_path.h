#pragma once

#include <string>

#include "core/reply.h"

namespace zarvel {

// Canonical paths on this platform are what realpath reports: absolute, every
// link and every "." / ".." resolved, one spelling per file.

// The canonical path of something that exists, or `not_found` with the path as given.
Outcome<std::string> resolve_existing(const std::string& path);

// The canonical path of a file that may not exist yet: the canonical folder
// joined with the file name as the caller spelled it. `not_a_file` when the
// path has no file name (a root, or ending in ".."), `io` canonicalizeParent
// when the folder cannot be resolved.
Outcome<std::string> resolve_for_writing(const std::string& path);

// The folder part and the last component of a canonical path.
std::string parent_of(const std::string& canonical);
std::string file_name_of(const std::string& canonical);

}  // namespace zarvel
