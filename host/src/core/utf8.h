#pragma once

#include <string>
#include <string_view>

namespace zarvel {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Replaces every ill-formed sequence with U+FFFD, for texts such as path bytes.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace zarvel
