/*
 * Runs host commands by name. Registration stores a handler beside its protocol entry, and
 * dispatch looks the name up, decodes the arguments against that entry through run_call, then
 * hands them to the handler together with the responder. Synchronous handlers are wrapped as
 * asynchronous ones, so both kinds take the same path. An unknown name or arguments that do not
 * decode are answered with a rejection and the handler never starts.
 */
#include "core/dispatcher.h"

#include <future>
#include <stdexcept>

namespace zarvel {
namespace {

const protocol::CallSpec& listed_command(std::string_view name) {
  const protocol::CallSpec* spec = protocol::find_command(name);
  if (!spec) {
    throw std::logic_error("command " + std::string(name) +
                           " is not in the protocol list (protocol/protocol.json)");
  }
  return *spec;
}

}  // namespace

Json Reply::to_frame() const {
  Json frame = Json::object();
  frame["ok"] = ok();
  frame[ok() ? "value" : "error"] = value;
  return frame;
}

std::string to_wire(const Json& value) {
  // The default error handler throws on invalid UTF-8; replace lets such a value still go out. The
  // indent of -1 keeps the text on one line.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Dispatcher::add(const protocol::CallSpec& command, SyncHandler handler) {
  add_async(command, [handler = std::move(handler)](const Args& args, Respond respond) {
    respond(handler(args));
  });
}

void Dispatcher::add_async(const protocol::CallSpec& command, AsyncHandler handler) {
  // Registering a name again replaces its earlier handler. Only the address of the spec is kept,
  // so the spec must outlive the dispatcher.
  handlers_[std::string(command.name)] = Entry{&command, std::move(handler)};
}

void Dispatcher::add(std::string_view name, SyncHandler handler) {
  add(listed_command(name), std::move(handler));
}

void Dispatcher::add_async(std::string_view name, AsyncHandler handler) {
  add_async(listed_command(name), std::move(handler));
}

std::vector<const protocol::CallSpec*> Dispatcher::registered() const {
  std::vector<const protocol::CallSpec*> out;
  for (const auto& [name, entry] : handlers_) out.push_back(entry.spec);
  return out;
}

void run_call(const protocol::CallSpec& spec, const Json& args, const Respond& respond,
              const std::function<void(const Args&)>& body) {
  // A rejection can only come from decoding, which happens before the body
  // runs, so nothing has happened when one is thrown.
  try {
    const Args decoded = Args::decode(spec, args);
    body(decoded);
  } catch (const Rejection& rejection) {
    respond(Reply::rejection(rejection.what()));
  } catch (const UndeclaredArgument& fault) {
    respond(Reply::rejection(std::string("host fault: ") + fault.what()));
  }
}

void Dispatcher::dispatch(const std::string& name, const Json& args, Respond respond) const {
  auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    respond(Reply::rejection("command " + name + " not found"));
    return;
  }
  const Entry& entry = found->second;
  // Capturing by reference holds because run_call finishes before dispatch returns; the handler
  // gets its own copy of the responder for a later answer.
  run_call(*entry.spec, args, respond, [&](const Args& decoded) {
    entry.handler(decoded, respond);
    if (observer_) observer_(decoded);
  });
}

Reply Dispatcher::call(const std::string& name, const Json& args) const {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  // std::function needs a copyable callable and a promise can only be moved, so the responder
  // shares it through a pointer. The get below blocks until the handler has answered.
  auto shared = std::make_shared<std::promise<Reply>>(std::move(promise));
  dispatch(name, args, [shared](Reply reply) { shared->set_value(std::move(reply)); });
  return future.get();
}

}  // namespace zarvel
