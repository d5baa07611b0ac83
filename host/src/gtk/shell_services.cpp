#include "gtk/shell_services.h"

namespace zarvel::gtk {

ShellServices::ShellServices(StateRegistry& states, Emit emit)
    : states_(states), emit_(std::move(emit)) {}

void ShellServices::attach(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
}

void ShellServices::handle(const std::string& operation, const Json&, Respond respond) {
  respond(Reply::rejection("unknown shell operation " + operation));
}

}  // namespace zarvel::gtk
