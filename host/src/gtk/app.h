#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "gtk/native_menu.h"
#include "gtk/page_bridge.h"
#include "gtk/window_theme.h"
#include "gtk/shell_services.h"
#include "lib/host_context.h"
#include "state/state.h"

namespace zarvel::gtk {

struct AppOptions {
  // Driven by WebKitWebDriver: windows are made on the driver's request.
  bool automation = false;
};

// The running program: one application, one window (or the automation
// session's windows), the state objects and the bridge to the page.
class App {
 public:
  explicit App(AppOptions options);
  ~App();

  int run(const std::vector<std::string>& argv);

 private:
  static void on_startup(GApplication*, gpointer);
  static int on_command_line(GApplication*, GApplicationCommandLine*, gpointer);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer);

  WebKitWebView* create_view();
  GtkWindow* create_window(WebKitWebView* view);
  void bring_to_front();

  AppOptions options_;
  GtkApplication* application_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  bool started_ = false;
  StateRegistry states_;
  Dispatcher dispatcher_;
  std::unique_ptr<ShellServices> shell_;
  std::unique_ptr<PageBridge> bridge_;
  std::unique_ptr<NativeMenu> menu_;
  std::unique_ptr<WindowTheme> theme_;
  std::unique_ptr<HostContext> context_;
  GtkWindow* main_window_ = nullptr;
};

}  // namespace zarvel::gtk
