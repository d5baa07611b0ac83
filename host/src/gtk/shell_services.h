#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/dispatcher.h"
#include "state/state.h"

namespace zarvel::gtk {

using Emit = std::function<void(const std::string& name, Json payload)>;

// Services the page calls outside the command catalogue: dialogs, the opener,
// the window title, closing, the vetoable close request and file drops.
class ShellServices {
 public:
  ShellServices(StateRegistry& states, Emit emit);

  // Called once for every window the page lives in.
  void attach(GtkWindow* window, WebKitWebView* view);

  void handle(const std::string& operation, const Json& args, Respond respond);

 private:
  StateRegistry& states_;
  Emit emit_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace zarvel::gtk
