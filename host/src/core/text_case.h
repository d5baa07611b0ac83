#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarvel {

// Decodes the code point that starts at `i` of well-formed UTF-8 and moves `i`
// past it. Callers guarantee well-formed input (checked or converted first).
char32_t decode_utf8_at(std::string_view text, size_t& i);
void append_utf8(std::string& out, char32_t code_point);

// Number of code points in well-formed UTF-8.
size_t count_code_points(std::string_view text);

// The single code point a character lower-cases to, or the character itself
// when its lower-case form is several characters (only U+0130 in Unicode).
// Used for the text side of case-insensitive matching.
char32_t lower_single(char32_t code_point);

// The full lower-case mapping of each character, concatenated: U+0130 gives
// "i" followed by U+0307, everything else its single lower-case form.
std::string lower_full(std::string_view text);

// Unicode White_Space.
bool is_unicode_space(char32_t code_point);

// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text);

// Folds well-formed UTF-8 one code point to one code point (`lower_single`),
// so line breaks and code-point offsets stay where they were.
void fold_case_into(std::string_view text, std::string& out);

// Lower-cases the ASCII letters only and copies every other byte: the fold of
// `fold_case_into` for texts in which no other character folds to ASCII.
void fold_ascii_into(std::string_view text, std::string& out);

// The one character outside ASCII whose single lower-case form is ASCII
// (U+212A KELVIN SIGN, to "k"), as UTF-8.
inline constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";

}  // namespace zarvel
