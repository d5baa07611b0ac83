#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "gtk/dialog_answers.h"
#include "state/state.h"

namespace zarvel::gtk {

using Emit = std::function<void(const std::string& name, Json payload)>;

// Notifications the shell sends to the page through the event channel.
inline constexpr const char* kEventCloseRequested = protocol::shell_event::kCloseRequested;
inline constexpr const char* kEventFileDrop = protocol::shell_event::kFileDrop;

// Services the page calls outside the command catalogue: dialogs, the opener,
// the window title, closing, the vetoable close request and file drops. The
// operations, their argument keys and types are those of the protocol list
// (protocol/protocol.json, "shellOperations"), decoded as strictly as commands:
//   dialog.open {kind: "file" | "folder", title, filters}  → chosen path or null
//   dialog.save {title, defaultPath, filters}               → chosen path or null
//     at most 32 filters of at most 512 extensions each, or the call is rejected;
//     filters: [{name, extensions: ["md", …] or ["*"]}]; a chosen path is
//     authorised before it is answered, and a failed authorisation rejects.
//   opener.openUrl {url}       only http, https and mailto addresses
//   opener.revealItems {paths} shows the items in the file manager; every path
//     must exist and be authorised
//   window.setTitle {title}
//   window.close               closes for good, past any interception
//   window.takeRestart         → {reason: "crashed" | "memory"} once after the
//     page was reloaded because its web process ended, else null
//   window.interceptClose {enabled}  while enabled, a close request is held
//     and offered to the page as "shell://close-requested"
// Drops of files from the file manager are sent as "shell://file-drop"
// {paths, x, y} with the point in device pixels of the web view.
class ShellServices {
 public:
  ShellServices(StateRegistry& states, Emit emit);

  // Called once for every window the page lives in.
  void attach(GtkWindow* window, WebKitWebView* view);

  void handle(const std::string& operation, const Json& args, Respond respond);

 private:
  void route(const Args& args, const Respond& respond);
  void open_dialog(const Args& args, Respond respond);
  void save_dialog(const Args& args, Respond respond);
  void run_dialog(GtkFileChooserNative* dialog, Json request, Respond respond);
  void answer_with_path(const std::string& path, const Respond& respond);
  void open_url(const Args& args, Respond respond);
  void reveal_items(const Args& args, Respond respond);
  void close_window(Respond respond);

  static gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self);
  // Navigation: the main frame shows the embedded UI and nothing else; web
  // links go to the opener, new windows are never made (navigation_policy.cpp).
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                           gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer self);

  StateRegistry& states_;
  Emit emit_;
  DialogAnswers answers_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool intercept_close_ = false;
  std::string restart_;  // why the page was last reloaded, until it asks
  bool closing_ = false;
  void emit_drop(int x, int y);

  // The files of the drag now over the view. WebKit asks for every data type
  // of a drag, so only the URI list sets them; a drop that comes before its
  // data is sent once the data arrives.
  GdkDragContext* drag_ = nullptr;  // compared only, never dereferenced
  std::vector<std::string> dragged_paths_;
  bool drop_pending_ = false;
  int drop_x_ = 0;
  int drop_y_ = 0;
};

}  // namespace zarvel::gtk
