/*
 * Checks text for well-formed UTF-8 and repairs text that is not. is_valid_utf8 only answers yes
 * or no and is built for speed, while to_valid_utf8 copies the input sequence by sequence with the
 * help of sequence_length. Both apply the same ranges, so a change to one belongs in the other
 * too.
 */
#include "core/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zarvel {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is ill-formed.
size_t sequence_length(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  // Only the second byte has narrower bounds after certain leads: E0 and F0 raise the lower one to
  // refuse overlong forms, and F4 lowers the upper one to stop at U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates are not characters
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the trailing bytes are read, as a sequence cut off by the end of the text
  // would be read past it.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Tuned for whole documents: plain ASCII is passed over sixteen bytes at a
// time and multi-byte sequences are checked inline.
bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    for (uint64_t a, b; end - p >= 16; p += 16) {
      // memcpy allows reads from any alignment. A high bit in either half means a byte outside
      // ASCII, and the block is then gone through one character at a time from its start.
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 8, 8);
      if ((a | b) & kHighBits) break;
    }
    // The block loop may have used up the text exactly, leaving no byte to read.
    if (p == end) break;
    const unsigned char lead = *p;
    const ptrdiff_t left = end - p;
    if (lead < 0x80) {
      ++p;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (left < 2 || !continuation(p[1])) return false;
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (left < 3) return false;
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no UTF-16 surrogates
      if (p[1] < low || p[1] > high || !continuation(p[2])) return false;
      p += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (left < 4) return false;
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
      if (p[1] < low || p[1] > high || !continuation(p[2]) || !continuation(p[3])) return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = sequence_length(bytes, i);
    if (length == 0) {
      // Each offending byte becomes its own U+FFFD and the scan resumes at the next byte: "a"
      // followed by a cut-off E2 82 gives "a" and two replacement characters. The result can thus
      // be longer than the input.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace zarvel
