/*
 * Converts between bytes and padded base64 text. Both directions share one alphabet: encoding
 * indexes it by six-bit value, decoding uses a reverse table built from it at compile time.
 * Decoding settles length and padding first, then gathers symbols in a bit buffer and emits a byte
 * whenever eight bits are ready; the first problem found ends it with a message instead of partial
 * bytes.
 */
#include "commands/fs/base64.h"

#include <array>
#include <cstdint>

namespace zarvel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> make_table() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  // The loop stops at 64 so that the string's closing NUL does not become a symbol; '=' stays
  // invalid too.
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr auto kTable = make_table();

Base64Error invalid_symbol(const char* what, unsigned char symbol, size_t offset) {
  return {std::string(what) + " " + std::to_string(symbol) + ", offset " + std::to_string(offset) +
          "."};
}

}  // namespace

std::variant<std::string, Base64Error> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return Base64Error{"Invalid input length."};
  size_t padding = 0;
  // The size is a multiple of four here, so a non-empty text has at least four characters and the
  // index size - 2 is valid.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const size_t symbols = text.size() - padding;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < symbols; ++i) {
    const unsigned char symbol = static_cast<unsigned char>(text[i]);
    const int8_t value = kTable[symbol];
    if (value == kInvalid) {
      // Trailing padding lies outside the loop, so an '=' met here stands too early, as in "T=Q=".
      if (symbol == '=') return Base64Error{"Invalid padding"};
      return invalid_symbol("Invalid symbol", symbol, i);
    }
    // For "TQ==", T is 19 and Q is 16: the buffer becomes 19 * 64 + 16 = 1232 with 12 bits. 1232
    // >> 4 is 77, the byte 'M', and the four bits left over are zero.
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Bits left over after the last whole byte must be zero, or two different
  // texts would decode to the same bytes.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) {
    return invalid_symbol("Invalid last symbol", static_cast<unsigned char>(text[symbols - 1]),
                          symbols - 1);
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t chunk = (static_cast<uint8_t>(bytes[i]) << 16) |
                           (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                           static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(kAlphabet[(chunk >> 18) & 63]);
    out.push_back(kAlphabet[(chunk >> 12) & 63]);
    out.push_back(kAlphabet[(chunk >> 6) & 63]);
    out.push_back(kAlphabet[chunk & 63]);
  }
  const size_t rest = bytes.size() - i;
  // One byte left gives two symbols and "==", two bytes give three symbols and "=". The unfilled
  // low bits stay zero, as decode_base64 demands of a last symbol.
  if (rest > 0) {
    uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(chunk >> 18) & 63]);
    out.push_back(kAlphabet[(chunk >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(chunk >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace zarvel
