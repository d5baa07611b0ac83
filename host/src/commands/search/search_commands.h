#pragma once

#include <cstdint>
#include <string>

#include "core/events.h"
#include "core/reply.h"
#include "lib/host_context.h"
#include "state/state.h"

namespace zarvel {

// `search_content`: checks the root, then starts the worker and returns at
// once. A query of only white space does nothing at all.
Outcome<std::nullptr_t> start_content_search(HostContext& context, uint64_t id,
                                             const std::string& root, const std::string& query,
                                             bool case_sensitive);

// `search_content` and `search_cancel`.
void register_search_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace zarvel
