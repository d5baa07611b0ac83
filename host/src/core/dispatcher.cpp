#include "core/dispatcher.h"

#include <future>

namespace zarvel {

Json Reply::to_frame() const {
  Json frame = Json::object();
  frame["ok"] = ok();
  frame[ok() ? "value" : "error"] = value;
  return frame;
}

std::string to_wire(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Dispatcher::add(const std::string& name, SyncHandler handler) {
  handlers_[name] = [handler = std::move(handler)](const Args& args, Respond respond) {
    respond(handler(args));
  };
}

void Dispatcher::add_async(const std::string& name, AsyncHandler handler) {
  handlers_[name] = std::move(handler);
}

void Dispatcher::dispatch(const std::string& name, const Json& args, Respond respond) const {
  auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    respond(Reply::rejection("command " + name + " not found"));
    return;
  }
  // A rejection can only come from reading arguments, which every command does
  // before it touches anything, so nothing has happened when one is thrown.
  try {
    found->second(Args(name, args), respond);
  } catch (const Rejection& rejection) {
    respond(Reply::rejection(rejection.what()));
  }
}

Reply Dispatcher::call(const std::string& name, const Json& args) const {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  auto shared = std::make_shared<std::promise<Reply>>(std::move(promise));
  dispatch(name, args, [shared](Reply reply) { shared->set_value(std::move(reply)); });
  return future.get();
}

}  // namespace zarvel
