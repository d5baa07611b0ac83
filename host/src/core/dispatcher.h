#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/args.h"
#include "core/reply.h"

namespace zarvel {

using Respond = std::function<void(Reply)>;

// Selects commands by exact name and frames their outcome. Every command is
// one of the protocol list; its arguments are checked against the list before
// its handler runs. Synchronous commands answer before `dispatch` returns;
// asynchronous ones keep the responder and answer later, from any thread the
// responder accepts.
class Dispatcher {
 public:
  using SyncHandler = std::function<Reply(const Args&)>;
  using AsyncHandler = std::function<void(const Args&, Respond)>;
  // Sees every handled call's arguments once its handler has returned.
  using ArgsObserver = std::function<void(const Args&)>;

  void add(const protocol::CallSpec& command, SyncHandler handler);
  void add_async(const protocol::CallSpec& command, AsyncHandler handler);
  // By name, for a command of the list; a name the list lacks is a fault of
  // the host and throws std::logic_error at registration.
  void add(std::string_view name, SyncHandler handler);
  void add_async(std::string_view name, AsyncHandler handler);

  void dispatch(const std::string& name, const Json& args, Respond respond) const;
  // Convenience for synchronous commands and tests.
  Reply call(const std::string& name, const Json& args = Json::object()) const;

  bool has(const std::string& name) const { return handlers_.count(name) != 0; }
  // The commands registered, in name order.
  std::vector<const protocol::CallSpec*> registered() const;

  void observe_args(ArgsObserver observer) { observer_ = std::move(observer); }

 private:
  struct Entry {
    const protocol::CallSpec* spec;
    AsyncHandler handler;
  };
  std::map<std::string, Entry, std::less<>> handlers_;
  ArgsObserver observer_;
};

// Runs one call with arguments decoded against its list entry: a Rejection for
// missing or mistyped arguments, and a plain-text host fault when the handler
// reads an argument its entry does not declare.
void run_call(const protocol::CallSpec& spec, const Json& args, const Respond& respond,
              const std::function<void(const Args&)>& body);

// Frames a command outcome: a value becomes a result, a HostError an error.
template <typename T>
Reply reply_from(Outcome<T> outcome) {
  if (auto* error = std::get_if<HostError>(&outcome)) return Reply::error(*error);
  return Reply::result(Json(std::get<T>(std::move(outcome))));
}

}  // namespace zarvel
