#include "commands/search/search_commands.h"

#include <system_error>

#include "commands/fs/path_authorization.h"
#include "commands/search/search_worker.h"
#include "core/text_case.h"
#include "core/utf8.h"

namespace zarvel {

Outcome<std::nullptr_t> start_content_search(SearchState& state, const AllowedPaths& allowed,
                                             EventSink& events, uint64_t id,
                                             const std::string& root, const std::string& query,
                                             bool case_sensitive) {
  auto checked = check_authorised(allowed, root);
  if (auto* error = std::get_if<HostError>(&checked)) return *error;
  // Queries arrive as JSON strings, so they are well-formed already; the
  // conversion only guards the decoder.
  const std::string text = to_valid_utf8(query);
  const std::string_view trimmed = trim_unicode_space(text);
  if (trimmed.empty()) return nullptr;

  SearchJob job{id, std::get<std::string>(checked), make_needle(trimmed, case_sensitive)};
  state.exchange_current(id);
  try {
    state.workers().start(kSearchThreadName, [job = std::move(job), &state, &events] {
      run_search(job, state, events);
    });
  } catch (const std::system_error& error) {
    return HostError::io(io_op::kSpawnSearch, system_error_detail(error.code().value()));
  }
  return nullptr;
}

void register_search_commands(Dispatcher& dispatcher, HostContext& context) {
  SearchState& state = context.states.get<SearchState>();
  const AllowedPaths& allowed = context.states.get<AllowedPaths>();
  EventSink& events = context.events;

  dispatcher.add("search_content", [&state, &allowed, &events](const Args& args) {
    const uint64_t id = args.unsigned_integer("id");
    const std::string root = args.text("root");
    const std::string query = args.text("query");
    const bool case_sensitive = args.boolean("caseSensitive");
    return reply_from(
        start_content_search(state, allowed, events, id, root, query, case_sensitive));
  });

  dispatcher.add("search_cancel", [&state](const Args&) {
    state.exchange_current(0);
    return Reply::result(nullptr);
  });
}

}  // namespace zarvel
