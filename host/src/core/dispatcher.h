#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/args.h"
#include "core/reply.h"

namespace zarvel {

using Respond = std::function<void(Reply)>;

// Selects commands by exact name and frames their outcome. Synchronous commands
// answer before `dispatch` returns; asynchronous ones keep the responder and
// answer later, from any thread the responder accepts.
class Dispatcher {
 public:
  using SyncHandler = std::function<Reply(const Args&)>;
  using AsyncHandler = std::function<void(const Args&, Respond)>;

  void add(const std::string& name, SyncHandler handler);
  void add_async(const std::string& name, AsyncHandler handler);

  void dispatch(const std::string& name, const Json& args, Respond respond) const;
  // Convenience for synchronous commands and tests.
  Reply call(const std::string& name, const Json& args = Json::object()) const;

  bool has(const std::string& name) const { return handlers_.count(name) != 0; }

 private:
  std::map<std::string, AsyncHandler> handlers_;
};

// Frames a command outcome: a value becomes a result, a HostError an error.
template <typename T>
Reply reply_from(Outcome<T> outcome) {
  if (auto* error = std::get_if<HostError>(&outcome)) return Reply::error(*error);
  return Reply::result(Json(std::get<T>(std::move(outcome))));
}

}  // namespace zarvel
