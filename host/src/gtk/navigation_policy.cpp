// What the view may show and where links go. The main frame shows the
// embedded UI and nothing else: a page from anywhere else would replace the
// editor (and its unsaved work) and could try to drive the host. A link the
// user clicks to a web or mail address goes to the system's handler; dropped
// links and files reach the page as drop data, never as a navigation; no
// new window is ever made inside the program.

#include "gtk/opener.h"
#include "gtk/shell_services.h"
#include "gtk/ui_scheme.h"

namespace zarvel::gtk {
namespace {

// Frames inside the UI may be blank documents of its own origin.
bool may_show(const char* uri) {
  if (!uri) return false;
  const std::string_view address(uri);
  return is_ui_address(uri) || address == "about:blank" || address == "about:srcdoc";
}

}  // namespace

gboolean ShellServices::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* self = static_cast<ShellServices*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && may_show(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Only a link the user clicked leaves the program, and only to where the
  // opener would take it.
  if (uri &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action)) {
    auto openable = openable_url(uri);
    if (openable.url) launch_uri(*openable.url, self->window_, [](Reply) {});
  }
  return TRUE;
}

GtkWidget* ShellServices::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

}  // namespace zarvel::gtk
