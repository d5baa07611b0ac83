#include "gtk/page_bridge.h"

#include <memory>

#include "gtk/ui_scheme.h"

namespace zarvel::gtk {
namespace {

constexpr const char* kBridgeResource = "/app/zarvel/host/bridge.js";

std::string bridge_script() {
  GBytes* bytes = g_resources_lookup_data(kBridgeResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string script(data, size);
  g_bytes_unref(bytes);
  return script;
}

// Runs `work` on the main loop, whichever thread asks.
void on_main_loop(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Answers a script message exactly once, on the main loop.
Respond responder_for(JSCValue* message, WebKitScriptMessageReply* reply) {
  struct Pending {
    Pending(JSCValue* message, WebKitScriptMessageReply* reply)
        : message(JSC_VALUE(g_object_ref(message))),
          reply(webkit_script_message_reply_ref(reply)) {}
    Pending(const Pending&) = delete;
    ~Pending() {
      g_object_unref(message);
      webkit_script_message_reply_unref(reply);
    }
    JSCValue* message;  // keeps its context alive for the answer
    WebKitScriptMessageReply* reply;
  };
  auto pending = std::make_shared<Pending>(message, reply);
  return [pending](Reply answer) {
    const std::string frame = to_wire(answer.to_frame());
    on_main_loop([pending, frame] {
      JSCValue* value =
          jsc_value_new_string(jsc_value_get_context(pending->message), frame.c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    });
  };
}

// Reads a {name, args} message; returns false for anything else.
bool read_message(JSCValue* message, const char* name_key, std::string& name, Json& args) {
  if (!jsc_value_is_object(message)) return false;
  char* text = jsc_value_to_json(message, 0);
  if (!text) return false;
  Json parsed = Json::parse(text, nullptr, false);
  g_free(text);
  if (!parsed.is_object() || !parsed[name_key].is_string()) return false;
  name = parsed[name_key].get<std::string>();
  args = parsed.contains("args") ? parsed["args"] : Json::object();
  return true;
}

}  // namespace

PageBridge::PageBridge(const Dispatcher& dispatcher, ShellServices& shell)
    : dispatcher_(dispatcher), shell_(shell) {}

WebKitUserContentManager* PageBridge::create_content_manager() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const std::string script = bridge_script();
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "zarvel",
                                                                         nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "zarvelShell",
                                                                         nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::zarvel", G_CALLBACK(on_command),
                   this);
  g_signal_connect(manager, "script-message-with-reply-received::zarvelShell", G_CALLBACK(on_shell),
                   this);
  return manager;
}

void PageBridge::add_view(WebKitWebView* view) {
  views_.push_back(view);
  g_object_weak_ref(
      G_OBJECT(view),
      [](gpointer self, GObject* gone) {
        auto& views = static_cast<PageBridge*>(self)->views_;
        std::erase(views, reinterpret_cast<WebKitWebView*>(gone));
      },
      this);
}

WebKitWebView* PageBridge::view_for(WebKitUserContentManager* manager) const {
  for (WebKitWebView* view : views_) {
    if (webkit_web_view_get_user_content_manager(view) == manager) return view;
  }
  return nullptr;
}

// Reads one {name, args} call from the page and hands it to `route`. Only the
// embedded UI may drive the host; a page navigated elsewhere gets nothing.
bool PageBridge::receive(
    WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
    const char* name_key,
    const std::function<void(const std::string&, const Json&, Respond)>& route) {
  Respond respond = responder_for(message, reply);
  WebKitWebView* view = view_for(manager);
  if (!view || !is_ui_address(webkit_web_view_get_uri(view))) {
    respond(Reply::rejection("the host answers only the application's own page"));
    return true;
  }
  std::string name;
  Json args;
  if (!read_message(message, name_key, name, args)) {
    respond(Reply::rejection(std::string("malformed call: no ") + name_key));
    return true;
  }
  route(name, args, respond);
  return true;
}

gboolean PageBridge::on_command(WebKitUserContentManager* manager, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<PageBridge*>(data);
  return self->receive(manager, message, reply, "command",
                       [self](const std::string& name, const Json& args, Respond respond) {
                         self->dispatcher_.dispatch(name, args, std::move(respond));
                       });
}

gboolean PageBridge::on_shell(WebKitUserContentManager* manager, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<PageBridge*>(data);
  return self->receive(manager, message, reply, "operation",
                       [self](const std::string& name, const Json& args, Respond respond) {
                         self->shell_.handle(name, args, std::move(respond));
                       });
}

void PageBridge::emit(const std::string& name, Json payload) {
  // JSON is valid script, so the payload is written into the call as it stands.
  std::string script = "window.__ZARVEL__&&window.__ZARVEL__.__emit(" + to_wire(Json(name)) + "," +
                       to_wire(payload) + ");void 0";
  on_main_loop([this, script = std::move(script)] { deliver(script); });
}

void PageBridge::deliver(const std::string& script) {
  for (WebKitWebView* view : views_) {
    if (!is_ui_address(webkit_web_view_get_uri(view))) continue;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

}  // namespace zarvel::gtk
