/*
 * Decodes and encodes UTF-8 and builds lower-casing, case folding and white-space trimming on top
 * of that. Text is read one code point at a time through decode_utf8_at, mapped by lower_single
 * and written back as UTF-8. ASCII takes shortcuts that need no locale, and other characters use a
 * C UTF-8 locale created on first use. The decoder does not check its input, so ill-formed text
 * must be converted before it gets here.
 */
#include "core/text_case.h"

#include <locale.h>
#include <wctype.h>

namespace zarvel {
namespace {

constexpr char32_t kDottedCapitalI = 0x130;

// The built-in UTF-8 locale carries the Unicode case tables; the process-wide
// locale is left alone so nothing else changes behaviour.
locale_t unicode_ctype() {
  // Created once, with thread-safe initialisation, and kept until the process ends. Systems spell
  // the name differently, hence the second try; the result is null when both fail.
  static const locale_t locale = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!made) made = ::newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return made;
  }();
  return locale;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t decode_utf8_at(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // The lead byte alone decides the length, and the bytes after it are read without a bounds
  // check. For E2 84 AA the parts are 0x2000, 0x100 and 0x2A, which make U+212A.
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  if (lead < 0xE0) {
    const char32_t c = (char32_t(lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    i += 2;
    return c;
  }
  if (lead < 0xF0) {
    const char32_t c =
        (char32_t(lead & 0x0F) << 12) | (char32_t(byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
    i += 3;
    return c;
  }
  const char32_t c = (char32_t(lead & 0x07) << 18) | (char32_t(byte(i + 1) & 0x3F) << 12) |
                     (char32_t(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
  i += 4;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // The lead byte takes the bits above the low six: U+0307 gives 0xC0 | 0x0C and 0x80 | 0x07,
    // the bytes CC 87.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

size_t count_code_points(std::string_view text) {
  size_t count = 0;
  // Every code point has exactly one byte that is not a continuation byte, so counting those needs
  // no decoding.
  for (const char byte : text) count += !continuation(static_cast<unsigned char>(byte));
  return count;
}

char32_t lower_single(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Its full lower case is two code points, which a single result cannot hold; lower_full handles
  // it before calling here.
  if (c == kDottedCapitalI) return c;
  const locale_t locale = unicode_ctype();
  // Without a locale only ASCII letters are lowered.
  if (!locale) return c;
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale));
}

std::string lower_full(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = decode_utf8_at(text, i);
    if (c == kDottedCapitalI) {
      out += "i\xCC\x87";  // U+0069 U+0307
    } else {
      append_utf8(out, lower_single(c));
    }
  }
  return out;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    // Decoding moves a copy of the position, so begin stays in front of the first character that
    // is not a space.
    size_t next = begin;
    if (!is_unicode_space(decode_utf8_at(text, next))) break;
    begin = next;
  }
  size_t end = text.size();
  while (end > begin) {
    // Walks back over continuation bytes to the start of the last character: for a final U+3000,
    // bytes E3 80 80, that is two steps back. Text made only of spaces never gets here, because
    // begin has already reached the end.
    size_t start = end - 1;
    while (start > begin && continuation(static_cast<unsigned char>(text[start]))) --start;
    size_t probe = start;
    if (!is_unicode_space(decode_utf8_at(text, probe))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

void fold_case_into(std::string_view text, std::string& out) {
  // A folded character may take one byte more than the original (U+023A is two
  // bytes, its lower case three), so the buffer grows as needed; written
  // through a pointer, ASCII costs one table step per byte.
  out.resize(text.size() + 16);
  char* write = out.data();
  // One pass of the loop writes at most four bytes, so starting below this limit leaves room for
  // any character. text must not view into out, which is resized before text is read.
  char* limit = out.data() + out.size() - 4;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    if (write >= limit) {
      const size_t used = static_cast<size_t>(write - out.data());
      out.resize(out.size() + (size - i) + 16);
      // Resizing may move the buffer, so both pointers are rebuilt from the saved offset.
      write = out.data() + used;
      limit = out.data() + out.size() - 4;
    }
    const unsigned char b = bytes[i];
    if (b < 0x80) {
      *write++ = static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
      ++i;
      continue;
    }
    const size_t start = i;
    const char32_t c = decode_utf8_at(text, i);
    // Han, kana and Hangul have no case; copying them keeps CJK text fast.
    if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3)) {
      for (size_t k = start; k < i; ++k) *write++ = static_cast<char>(bytes[k]);
      continue;
    }
    // The lower case may have another byte length, so it is encoded afresh: U+212A shrinks from
    // three bytes to the single "k".
    std::string encoded;
    append_utf8(encoded, lower_single(c));
    for (const char e : encoded) *write++ = e;
  }
  // Cuts off the spare room, leaving just the bytes written.
  out.resize(static_cast<size_t>(write - out.data()));
}

void fold_ascii_into(std::string_view text, std::string& out) {
  out.resize(text.size());
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  char* to = out.data();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = from[i];
    // One unsigned comparison tests both ends of the range: "A" gives 0 and "Z" gives 25, while
    // "@" wraps to a huge number and "[" gives 26. The length never changes.
    to[i] = static_cast<char>(static_cast<unsigned>(b - 'A') < 26u ? b + 32 : b);
  }
}

}  // namespace zarvel
