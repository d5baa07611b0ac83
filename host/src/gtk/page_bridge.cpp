#include "gtk/page_bridge.h"

#include <sys/random.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/attached_texts.h"
#include "gtk/ui_scheme.h"

namespace zarvel::gtk {
namespace {

constexpr const char* kBridgeResource = "/app/zarvel/host/bridge.js";
// Calls nest a few levels at most; a deeper message is refused before it is
// parsed, so no message can exhaust the main thread's stack.
constexpr int kMaxMessageDepth = 256;

std::string bridge_source() {
  GBytes* bytes = g_resources_lookup_data(kBridgeResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string script(data, size);
  g_bytes_unref(bytes);
  return script;
}

// 128 random bits from the kernel, as hex.
std::string random_token() {
  unsigned char bytes[16];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) filled += static_cast<size_t>(got);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += digits[byte >> 4];
    token += digits[byte & 15];
  }
  return token;
}

void install_bridge(WebKitUserContentManager* manager, const std::string& token) {
  static const std::string source = bridge_source();
  const std::string script = source + "(" + to_wire(Json(token)) + ");";
  webkit_user_content_manager_remove_all_scripts(manager);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user_script);
  webkit_user_script_unref(user_script);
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

// A JS string of `text`, which may hold a NUL: the string is made from the bytes and their length.
JSCValue* string_value(JSCContext* context, const std::string& text) {
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

// The reply as the page reads it: the frame's JSON text alone, or [frame, text, …].
JSCValue* reply_value(JSCContext* context, const FrameWire& wire) {
  if (wire.texts.empty()) return jsc_value_new_string(context, wire.frame.c_str());
  GPtrArray* items = g_ptr_array_new_with_free_func(g_object_unref);
  g_ptr_array_add(items, jsc_value_new_string(context, wire.frame.c_str()));
  for (const std::string& text : wire.texts) g_ptr_array_add(items, string_value(context, text));
  JSCValue* value = jsc_value_new_array_from_garray(context, items);
  g_ptr_array_unref(items);
  return value;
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
    // A file's text is held once more at most from here on: it is moved into the wire form.
    auto wire = std::make_shared<FrameWire>(frame_wire(answer.ok(), answer.value));
    answer.value = nullptr;
    on_main_loop([pending, wire] {
      JSCValue* value = reply_value(jsc_value_get_context(pending->message), *wire);
      *wire = FrameWire();
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    });
  };
}

// How deep arrays and objects nest in a JSON text, strings skipped; stops
// counting once past `limit`.
bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

struct Message {
  std::string token;
  std::string name;
  Json args;
};

// A string value's UTF-8 text, its length taken as it is (a NUL inside does not end it).
std::optional<std::string> text_of(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// A message is one JSON text, or [JSON text, long text, …] with the long
// texts' argument names listed in its "attached".
std::string read_parts(JSCValue* value, std::string& text, std::vector<std::string>& texts) {
  if (!jsc_value_is_array(value)) {
    auto whole = text_of(value);
    if (!whole) return "malformed call: not a text";
    text = std::move(*whole);
    return {};
  }
  JSCValue* length_value = jsc_value_object_get_property(value, "length");
  const int32_t length = jsc_value_is_number(length_value) ? jsc_value_to_int32(length_value) : 0;
  g_object_unref(length_value);
  if (length < 1) return "malformed call: not a text";
  for (int32_t k = 0; k < length; ++k) {
    JSCValue* item = jsc_value_object_get_property_at_index(value, static_cast<guint>(k));
    auto part = text_of(item);
    g_object_unref(item);
    if (!part) return "malformed call: a part is not a text";
    if (k == 0) {
      text = std::move(*part);
    } else {
      texts.push_back(std::move(*part));
    }
  }
  return {};
}

// Reads a call {token, <name_key>, args}; an empty name for anything else.
std::string read_message(JSCValue* value, const char* name_key, Message& message) {
  std::string text;
  std::vector<std::string> texts;
  if (std::string fault = read_parts(value, text, texts); !fault.empty()) return fault;
  if (!nesting_within(text, kMaxMessageDepth)) return "malformed call: nested too deep";
  Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object() || !parsed[name_key].is_string()) {
    return std::string("malformed call: no ") + name_key;
  }
  if (std::string fault = attach_texts(parsed, texts); !fault.empty()) return fault;
  if (parsed["token"].is_string()) message.token = parsed["token"].get<std::string>();
  message.name = parsed[name_key].get<std::string>();
  message.args = parsed.contains("args") ? std::move(parsed["args"]) : Json::object();
  if (!message.args.is_object()) return "malformed call: args is not an object";
  return {};
}

template <typename F>
GCallback callback(F* function) {
  return reinterpret_cast<GCallback>(function);
}

}  // namespace

PageBridge::PageBridge(const Dispatcher& dispatcher, ShellServices& shell)
    : dispatcher_(dispatcher), shell_(shell) {}

WebKitUserContentManager* PageBridge::create_content_manager() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // A token that is never made current: the first load issues its own.
  install_bridge(manager, random_token());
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
  trust_[view].manager = webkit_web_view_get_user_content_manager(view);
  g_object_weak_ref(
      G_OBJECT(view),
      [](gpointer self, GObject* gone) {
        auto* bridge = static_cast<PageBridge*>(self);
        auto* view = reinterpret_cast<WebKitWebView*>(gone);
        std::erase(bridge->views_, view);
        bridge->trust_.erase(view);
      },
      this);
  g_signal_connect(view, "load-changed", callback(on_load_changed), this);
  g_signal_connect(view, "load-failed", callback(on_load_failed), this);
  g_signal_connect(view, "decide-policy", callback(on_response_policy), this);
  g_signal_connect(view, "web-process-terminated", callback(on_web_process_terminated), this);
}

bool PageBridge::trusted(WebKitWebView* view) const {
  auto found = trust_.find(view);
  return found != trust_.end() && !found->second.current.empty();
}

void PageBridge::issue_token(Trust& trust) {
  trust.issued = random_token();
  install_bridge(trust.manager, trust.issued);
}

void PageBridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<PageBridge*>(data);
  auto found = self->trust_.find(view);
  if (found == self->trust_.end()) return;
  Trust& trust = found->second;
  if (event == WEBKIT_LOAD_STARTED) {
    // From here on the old document may still run while the view already
    // names the new address: nothing it sends is answered any more. The
    // script for the coming document carries a token of its own.
    trust.before = std::move(trust.current);
    trust.current.clear();
    trust.committed = false;
    trust.response_ok = false;
    self->issue_token(trust);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    trust.committed = true;
    trust.before.clear();
    if (trust.response_ok && is_ui_address(webkit_web_view_get_uri(view))) {
      trust.current = trust.issued;
    }
  } else if (event == WEBKIT_LOAD_FINISHED && g_getenv("ZARVEL_CONSOLE")) {
    // With the page's console shown, its loads are told there as well.
    std::printf("zarvel: page loaded, %s: %s\n", self->trusted(view) ? "trusted" : "not trusted",
                webkit_web_view_get_uri(view));
    std::fflush(stdout);
  }
}

gboolean PageBridge::on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError*,
                                    gpointer data) {
  auto* self = static_cast<PageBridge*>(data);
  auto found = self->trust_.find(view);
  if (found == self->trust_.end()) return FALSE;
  Trust& trust = found->second;
  if (!trust.committed) {
    // The load never replaced the document: the page that was there is
    // still there, and keeps the trust it had.
    trust.current = std::move(trust.before);
  } else {
    trust.current.clear();
  }
  trust.before.clear();
  // No error page: it would carry the failed address and is never ours.
  return TRUE;
}

gboolean PageBridge::on_response_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
  auto* self = static_cast<PageBridge*>(data);
  auto found = self->trust_.find(view);
  if (found == self->trust_.end()) return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  found->second.response_ok = is_ui_address(webkit_uri_response_get_uri(response)) &&
                              webkit_uri_response_get_status_code(response) == 200;
  return FALSE;
}

void PageBridge::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                           gpointer data) {
  auto* self = static_cast<PageBridge*>(data);
  auto found = self->trust_.find(view);
  if (found == self->trust_.end()) return;
  found->second.current.clear();
  found->second.before.clear();
}

WebKitWebView* PageBridge::view_for(WebKitUserContentManager* manager) const {
  for (WebKitWebView* view : views_) {
    if (webkit_web_view_get_user_content_manager(view) == manager) return view;
  }
  return nullptr;
}

// Reads one call from the page and hands it to `route`, but only when it
// carries the token of the view's trusted document.
bool PageBridge::receive(
    WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
    const char* name_key,
    const std::function<void(const std::string&, const Json&, Respond)>& route) {
  Respond respond = responder_for(value, reply);
  Message message;
  const std::string malformed = read_message(value, name_key, message);
  WebKitWebView* view = view_for(manager);
  auto found = view ? trust_.find(view) : trust_.end();
  if (found == trust_.end() || found->second.current.empty() ||
      message.token != found->second.current) {
    respond(Reply::rejection("the host answers only the application's own page"));
    return true;
  }
  if (!malformed.empty()) {
    respond(Reply::rejection(malformed));
    return true;
  }
  route(message.name, message.args, respond);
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
    if (!trusted(view)) continue;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

}  // namespace zarvel::gtk
