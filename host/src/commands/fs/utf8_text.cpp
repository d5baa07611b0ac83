/*
 * Validates UTF-8 in a single pass without allocating. Runs of ASCII are skipped in blocks;
 * otherwise the lead byte selects the sequence length and the range allowed for the second byte.
 */
#include "commands/fs/utf8_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zarvel {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool is_utf8_document(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    // A byte is ASCII when its top bit is clear, so one test of both words joined covers sixteen
    // bytes. memcpy is used because p may be unaligned.
    for (uint64_t a, b; end - p >= 16; p += 16) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 8, 8);
      if ((a | b) & kHighBits) break;
    }
    // The block loop may have consumed everything, and *p would then read past the end.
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
      // After 0xE0 a second byte below 0xA0 would encode a value under U+0800, which fits in two
      // bytes.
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
      // Stray continuation bytes end here, as do the leads 0xC0 and 0xC1, which could only start
      // overlong forms.
      return false;
    }
  }
  return true;
}

}  // namespace zarvel
