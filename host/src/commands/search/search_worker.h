#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "commands/search/text_search.h"
#include "core/events.h"
#include "state/state.h"

namespace zarvel {

// The kernel keeps 15 characters of a thread name; this one fits.
inline constexpr const char* kSearchThreadName = "zarvel-search";

struct SearchJob {
  uint64_t id;
  std::string root;  // canonical
  SearchNeedle needle;
};

// Runs one search to its end, reporting "app://search-results" batches. Ends
// without another word as soon as a check before a folder or a file finds the
// job no longer current, or its owner asks it to stop.
void run_search(const SearchJob& job, const SearchState& state, EventSink& events,
                std::stop_token stop);

}  // namespace zarvel
