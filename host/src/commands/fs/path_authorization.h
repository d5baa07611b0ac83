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

// Which declarations the page may make. A page that runs foreign script
// must not be able to declare "/" and read or replace every file, so a
// declaration is accepted only when it adds nothing new or follows from what
// the host itself handed to the page:
//   - the path is already covered;
//   - the host handed it (a dialog answer, the start or second-launch file, a drop);
//   - it is the folder of a handed file (the workspace follows the document);
//   - it is not a folder and has a document extension (md, markdown, mdown,
//     mkd, txt, text): linked documents may lie anywhere, and such files run
//     nothing when replaced.
// Everything else, such as "/", a home folder or ~/.bashrc, is `not_permitted`.
bool may_declare(const AllowedPaths& allowed, const std::string& canonical);

// The `authorize_path` command: `may_declare`, then `authorize_path`.
Outcome<Json> declare_path(AllowedPaths& allowed, const std::string& path);

// The canonical path of a path the host hands to the page, recorded as
// handed; nothing when it does not resolve.
void hand_to_page(AllowedPaths& allowed, const std::string& path);

}  // namespace zarvel
