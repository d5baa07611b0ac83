#include "commands/search/text_search.h"

#include <algorithm>
#include <cstring>

#include "commands/search/search_limits.h"
#include "core/text_case.h"

namespace zarvel {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Byte offset of code point `n` of the text (its size when n is past the end).
size_t byte_offset_of(std::string_view text, size_t n) {
  size_t i = 0;
  for (; i < text.size() && n > 0; --n) {
    ++i;
    while (i < text.size() && continuation(text[i])) ++i;
  }
  return i;
}

// Moves through a text line by line, counting line breaks lazily.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // Advances to the line holding byte `pos` (at or after the current line).
  void advance_to(size_t pos) {
    for (;;) {
      const void* found = std::memchr(text_.data() + line_start_, '\n', pos - line_start_);
      if (!found) return;
      line_start_ = static_cast<size_t>(static_cast<const char*>(found) - text_.data()) + 1;
      ++line_index_;
    }
  }

  // Moves forward over exactly `lines` line breaks.
  void advance_lines(uint64_t lines) {
    while (lines-- > 0) {
      const void* found = std::memchr(text_.data() + line_start_, '\n', text_.size() - line_start_);
      line_start_ = static_cast<size_t>(static_cast<const char*>(found) - text_.data()) + 1;
      ++line_index_;
    }
  }

  size_t line_start() const { return line_start_; }
  uint64_t line_index() const { return line_index_; }

  // Where the line's own text ends: before its "\n", and before a "\r" that
  // directly precedes it; the text's end for the last line.
  size_t content_end() const {
    const void* found = std::memchr(text_.data() + line_start_, '\n', text_.size() - line_start_);
    if (!found) return text_.size();
    size_t end = static_cast<size_t>(static_cast<const char*>(found) - text_.data());
    if (end > line_start_ && text_[end - 1] == '\r') --end;
    return end;
  }
  // The position after this line's "\n" (the text's end for the last line).
  size_t next_line_start() const {
    const void* found = std::memchr(text_.data() + line_start_, '\n', text_.size() - line_start_);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text_.data()) + 1
                 : text_.size();
  }

 private:
  std::string_view text_;
  size_t line_start_ = 0;
  uint64_t line_index_ = 0;
};

}  // namespace

SearchNeedle make_needle(std::string_view trimmed_query, bool case_sensitive) {
  SearchNeedle needle;
  needle.case_sensitive = case_sensitive;
  needle.bytes = case_sensitive ? std::string(trimmed_query) : lower_full(trimmed_query);
  needle.code_points = count_code_points(needle.bytes);
  return needle;
}

Json SearchMatch::to_json() const {
  Json record = Json::object();
  record["path"] = path;
  record["line"] = line;
  record["column"] = column;
  record["text"] = text;
  record["hitStart"] = hit_start;
  record["hitEnd"] = hit_end;
  return record;
}

Excerpt excerpt_of(std::string_view line, size_t hit) {
  const size_t length = count_code_points(line);
  if (length <= search_limits::kWholeLine) return {std::string(line), hit};
  size_t window = hit > search_limits::kContextBefore ? hit - search_limits::kContextBefore : 0;
  window = std::min(window, length - search_limits::kWholeLine);
  const size_t from = byte_offset_of(line, window);
  const size_t to = from + byte_offset_of(line.substr(from), search_limits::kWholeLine);
  Excerpt excerpt;
  if (window > 0) excerpt.text.append(kEllipsis);
  excerpt.text.append(line.substr(from, to - from));
  if (window + search_limits::kWholeLine < length) excerpt.text.append(kEllipsis);
  excerpt.hit_start = hit - window + (window > 0 ? 1 : 0);
  return excerpt;
}

// Case-sensitive searches compare the bytes themselves: in well-formed UTF-8
// a byte match is a code-point match. Ignoring case, the text is folded one
// code point to one code point first, so line breaks and code-point offsets
// are the same in both, and the folded needle is searched in the fold.
void find_in_text(std::string_view text, const SearchNeedle& needle, const std::string& path_text,
                  size_t room, const std::function<bool()>& still_current, std::string& fold_buffer,
                  std::vector<SearchMatch>& out) {
  if (room == 0 || needle.bytes.empty() || !still_current()) return;
  // Lines never hold a line break, so such a needle matches nothing. A hit of
  // any other needle lies inside one line: the needle, trimmed of white space,
  // neither ends nor starts with the "\r" of a "\r\n" break.
  if (needle.bytes.find('\n') != std::string::npos) return;

  std::string_view hay = text;
  if (!needle.case_sensitive) {
    // An ASCII needle can only meet characters that fold to ASCII: ASCII
    // itself and the Kelvin sign. Without the latter, folding ASCII alone
    // gives the same hits and keeps every byte where it was.
    const bool ascii_needle = std::all_of(needle.bytes.begin(), needle.bytes.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    });
    if (ascii_needle && text.find(kKelvinSign) == std::string_view::npos) {
      fold_ascii_into(text, fold_buffer);
    } else {
      fold_case_into(text, fold_buffer);
    }
    hay = fold_buffer;
  }
  LineCursor in_hay(hay);
  LineCursor in_text(text);
  uint64_t checked_block = 0;
  size_t from = 0;
  while (room > 0 && from < hay.size()) {
    const void* at =
        ::memmem(hay.data() + from, hay.size() - from, needle.bytes.data(), needle.bytes.size());
    if (!at) return;
    const size_t found = static_cast<size_t>(static_cast<const char*>(at) - hay.data());
    in_hay.advance_to(found);
    const uint64_t line_index = in_hay.line_index();
    const uint64_t block = line_index / search_limits::kLinesPerCheck;
    if (block > checked_block) {
      checked_block = block;
      if (!still_current()) return;
    }
    in_text.advance_lines(line_index - in_text.line_index());

    const size_t hit =
        count_code_points(hay.substr(in_hay.line_start(), found - in_hay.line_start()));
    const std::string_view line =
        text.substr(in_text.line_start(), in_text.content_end() - in_text.line_start());
    Excerpt excerpt = excerpt_of(line, hit);
    SearchMatch match;
    match.path = path_text;
    match.line = line_index + 1;
    match.column = hit + 1;
    match.hit_start = excerpt.hit_start;
    match.hit_end = excerpt.hit_start + needle.code_points;
    match.text = std::move(excerpt.text);
    out.push_back(std::move(match));
    --room;
    from = in_hay.next_line_start();
  }
}

}  // namespace zarvel
