#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "lib/host_context.h"

namespace zarvel::gtk {

// The main window's frame theme: GTK's dark variant of the theme, or its light
// one. The change is queued on the main loop; a window that is gone by then is
// left alone.
class WindowTheme : public WindowThemer {
 public:
  explicit WindowTheme(std::function<GtkWindow*()> main_window);
  ~WindowTheme() override;

  bool request_theme(bool dark) override;

 private:
  struct Request;
  static gboolean on_idle(gpointer data);
  void apply(bool dark);

  std::function<GtkWindow*()> main_window_;
  std::shared_ptr<WindowTheme*> alive_;
};

}  // namespace zarvel::gtk
