/*
 * Starts content searches on worker threads and cancels them by changing the current search id. A
 * request is checked, trimmed and packed into a job, its id becomes current, and the worker runs
 * with the shared state, the event channel and a stop token. The reply says only that the search
 * was started.
 */
#include "commands/search/search_commands.h"

#include <pthread.h>

#include <system_error>

#include "commands/fs/path_authorization.h"
#include "commands/search/search_worker.h"
#include "core/text_case.h"
#include "core/utf8.h"

namespace zarvel {

Outcome<std::nullptr_t> start_content_search(HostContext& context, uint64_t id,
                                             const std::string& root, const std::string& query,
                                             bool case_sensitive) {
  // Comes before the query check, so a refused root is an error even for a blank query.
  auto checked = check_authorised(context.states.get<AllowedPaths>(), root);
  if (auto* error = std::get_if<HostError>(&checked)) return *error;
  // Queries arrive as JSON strings, so they are well-formed already; the
  // conversion only guards the decoder.
  const std::string text = to_valid_utf8(query);
  const std::string_view trimmed = trim_unicode_space(text);
  // A blank query succeeds without a thread and leaves the current id alone, so it does not
  // replace a running search.
  if (trimmed.empty()) return nullptr;

  SearchState& state = context.states.get<SearchState>();
  SearchJob job{id, std::get<std::string>(checked), make_needle(trimmed, case_sensitive)};
  // Set before the thread exists, so the worker cannot begin while an older id is still current.
  state.exchange_current(id);
  try {
    // The context's workers own the thread and join it before the state and
    // the event channel it uses go away.
    context.workers.start(
        [job = std::move(job), &state, &events = context.events](std::stop_token stop) {
          pthread_setname_np(pthread_self(), kSearchThreadName);
          run_search(job, state, events, stop);
        });
  } catch (const std::system_error& error) {
    return HostError::io(io_op::kSpawnSearch, system_error_detail(error.code().value()));
  }
  return nullptr;
}

void register_search_commands(Dispatcher& dispatcher, HostContext& context) {
  dispatcher.add(protocol::command::kSearchContent, [&context](const Args& args) {
    const uint64_t id = args.unsigned_integer("id");
    const std::string root = args.text("root");
    const std::string query = args.text("query");
    const bool case_sensitive = args.boolean("caseSensitive");
    return reply_from(start_content_search(context, id, root, query, case_sensitive));
  });

  SearchState& state = context.states.get<SearchState>();
  dispatcher.add(protocol::command::kSearchCancel, [&state](const Args&) {
    // Only swaps the id and answers at once, without waiting for a worker to finish.
    state.exchange_current(0);
    return Reply::result(nullptr);
  });
}

}  // namespace zarvel
