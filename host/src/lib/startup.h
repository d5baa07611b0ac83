#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "state/state.h"

namespace zarvel {

// True when the path names an existing regular file, following links.
bool is_existing_regular_file(const std::string& path);

// The bytes of a name with every byte outside printable ASCII as \xNN, for messages.
std::string escaped_name(std::string_view bytes);

// The first argument after the program name when it names an existing regular
// file; anything else is ignored silently. A file whose name is not UTF-8 is
// refused with a message on the standard error stream: the page could name
// it only wrongly.
std::optional<std::string> file_to_open(const std::vector<std::string>& argv);

// The setup step's hand-over of the start argument to the page.
void store_start_argument(PendingOpen& pending, const std::vector<std::string>& argv);

// A second launch handed its arguments over: keep the file for the page and
// tell the page at once. Returns the path handed over, if any. A relative path
// is resolved against the second launch's working directory, since this
// process runs elsewhere.
std::optional<std::string> accept_hand_over(PendingOpen& pending, EventSink& events,
                                            const std::vector<std::string>& argv,
                                            const std::string& working_directory);

}  // namespace zarvel
