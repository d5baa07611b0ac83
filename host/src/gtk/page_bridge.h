#pragma once

#include <webkit2/webkit2.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "core/events.h"
#include "gtk/shell_services.h"

namespace zarvel::gtk {

// Connects pages to the host: command calls and shell calls come in as script
// messages with a reply, events go out as script evaluation.
class PageBridge : public EventSink {
 public:
  PageBridge(const Dispatcher& dispatcher, ShellServices& shell);

  // A content manager with the bridge script and both message channels.
  WebKitUserContentManager* create_content_manager();
  // Pages in this view receive events from now on.
  void add_view(WebKitWebView* view);

  // EventSink: safe from any thread; delivery happens on the main loop.
  void emit(const std::string& name, Json payload) override;

 private:
  static gboolean on_command(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                             gpointer);
  static gboolean on_shell(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                           gpointer);
  bool receive(WebKitUserContentManager* manager, JSCValue* message,
               WebKitScriptMessageReply* reply, const char* name_key,
               const std::function<void(const std::string&, const Json&, Respond)>& route);
  void deliver(const std::string& script);
  WebKitWebView* view_for(WebKitUserContentManager* manager) const;

  const Dispatcher& dispatcher_;
  ShellServices& shell_;
  std::vector<WebKitWebView*> views_;  // main thread only
};

}  // namespace zarvel::gtk
