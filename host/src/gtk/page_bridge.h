#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "core/events.h"
#include "gtk/shell_services.h"

namespace zarvel::gtk {

// Connects pages to the host: command calls and shell calls come in as script
// messages with a reply, events go out as script evaluation.
//
// Who sent a message is decided by a token, never by the view's address: the
// address already names the next page while a load is pending, and the old
// page still runs. Every load of the main frame gets a fresh random token in
// the bridge script of its document; the view's current token is cleared when
// a load starts, and set to the new one only when the committed document is
// the embedded UI, served whole by the host (status 200 from its own scheme).
// An error page, a page of any other address or a page that failed to load
// holds a token that was never made current, so nothing it sends is answered
// but with a refusal.
class PageBridge : public EventSink {
 public:
  PageBridge(const Dispatcher& dispatcher, ShellServices& shell);

  // A content manager with the bridge script and both message channels.
  WebKitUserContentManager* create_content_manager();
  // Pages in this view receive events from now on, once they are trusted.
  void add_view(WebKitWebView* view);

  // EventSink: safe from any thread; delivery happens on the main loop.
  void emit(const std::string& name, Json payload) override;

  // True when the view's committed document is the embedded UI and may drive the host.
  bool trusted(WebKitWebView* view) const;

 private:
  struct Trust {
    WebKitUserContentManager* manager = nullptr;
    std::string current;  // the token of the trusted document, or empty
    std::string issued;   // the token in the script of the document being loaded
    std::string before;   // the current token when the load started
    bool committed = false;
    bool response_ok = false;  // the main resource came whole from the UI scheme
  };

  static gboolean on_command(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                             gpointer);
  static gboolean on_shell(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                           gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
  static gboolean on_response_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer);
  bool receive(WebKitUserContentManager* manager, JSCValue* message,
               WebKitScriptMessageReply* reply, const char* name_key,
               const std::function<void(const std::string&, const Json&, Respond)>& route);
  void deliver(const std::string& script);
  void issue_token(Trust& trust);
  WebKitWebView* view_for(WebKitUserContentManager* manager) const;

  const Dispatcher& dispatcher_;
  ShellServices& shell_;
  std::vector<WebKitWebView*> views_;      // main thread only
  std::map<WebKitWebView*, Trust> trust_;  // main thread only
};

}  // namespace zarvel::gtk
