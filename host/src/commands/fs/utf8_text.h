#pragma once

#include <string_view>

namespace zarvel {

// Strict UTF-8 (no overlongs, surrogates or values past U+10FFFF), the same
// verdict as is_valid_utf8, tuned for whole documents: plain ASCII is passed
// over sixteen bytes at a time and multi-byte sequences are checked inline.
bool is_utf8_document(std::string_view text);

}  // namespace zarvel
