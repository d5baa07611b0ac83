#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace zarvel {

struct Base64Error {
  std::string message;
};

// Standard alphabet, padding required, no stray bits in the last symbol:
// anything else is refused rather than guessed at.
std::variant<std::string, Base64Error> decode_base64(std::string_view text);

std::string encode_base64(std::string_view bytes);

}  // namespace zarvel
