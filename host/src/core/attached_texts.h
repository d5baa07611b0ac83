#pragma once

#include <string>
#include <vector>

#include "core/json.h"

namespace zarvel {

// Texts at least this long travel beside a message's JSON text, each as a
// string of its own, in both directions: writing a file's megabytes into
// JSON and reading them back cost more than writing the file. The page's
// bridge uses the same length.
inline constexpr size_t kAttachBytes = 65536;

// Puts the texts a call carried beside its JSON text in as the arguments its
// "attached" list names, in order (the list is removed). Returns what is
// wrong with the call, or an empty text. `call` is the parsed JSON text.
std::string attach_texts(Json& call, std::vector<std::string>& texts);

// A reply frame as it goes to the page: the frame's JSON text, and beside
// it the long texts of its value's members, named in the frame's "attached".
struct FrameWire {
  std::string frame;
  std::vector<std::string> texts;
};

// The frame {"ok":true,"value":…} or {"ok":false,"error":…} of a reply; a
// result object's long text members are moved out of `value` into `texts`.
FrameWire frame_wire(bool ok, Json& value);

}  // namespace zarvel
