#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zarvel {

// The query as it is compared with lines: the trimmed query's characters, or,
// ignoring case, the concatenation of their full lower-case mappings.
struct SearchNeedle {
  std::string bytes;
  size_t code_points = 0;
  bool case_sensitive = false;
};

SearchNeedle make_needle(std::string_view trimmed_query, bool case_sensitive);

struct SearchMatch {
  std::string path;
  uint64_t line = 0;    // 1-based
  uint64_t column = 0;  // 1-based, in code points of the whole line
  std::string text;     // the line, or an excerpt of it
  uint64_t hit_start = 0;
  uint64_t hit_end = 0;

  Json to_json() const;
};

// What a long line shows: 400 code points around the hit, with "…" where text
// was cut off; `hit_start` counts in the shown text.
struct Excerpt {
  std::string text;
  size_t hit_start = 0;
};
Excerpt excerpt_of(std::string_view line, size_t hit_code_point);

// Finds the first hit of every line of one file's well-formed UTF-8 text, in
// line order, appending at most `room` matches. `still_current` is asked
// before line 1 and again before any hit past a further 256-line boundary;
// a "no" ends the file. `fold_buffer` is scratch space kept across files.
void find_in_text(std::string_view text, const SearchNeedle& needle, const std::string& path_text,
                  size_t room, const std::function<bool()>& still_current, std::string& fold_buffer,
                  std::vector<SearchMatch>& out);

}  // namespace zarvel
