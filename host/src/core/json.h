#pragma once

#include <nlohmann/json.hpp>

namespace zarvel {

// Records keep their members in the order they were written, which is the
// order the page expects to see them in.
using Json = nlohmann::ordered_json;

// Serialises for the page; texts that are not valid UTF-8 get replacement characters.
std::string to_wire(const Json& value);

}  // namespace zarvel
