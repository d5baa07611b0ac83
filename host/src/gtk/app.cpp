/*
 * Builds the program's parts, starts the GTK application and turns its signals into views and
 * windows. The constructor wires states, shell, bridge, menu and theme together, then registers
 * the commands on them. Startup makes the web context that create_view() needs; the first command
 * line then opens the window, while later ones hand over a file and raise the window. Under
 * automation no window is made at launch: the driver's session asks for each view through
 * on_automation_view().
 */
#include "gtk/app.h"

#include <cstdio>
#include <cstdlib>

#include "commands/fs/path_authorization.h"
#include "gtk/ui_scheme.h"
#include "lib/page_rendering.h"
#include "lib/product.h"
#include "lib/startup.h"

namespace zarvel::gtk {

App::App(AppOptions options) : options_(options) {
  register_states(states_);
  // Shell and bridge need each other: the shell is built first with a callback that reads bridge_
  // when it runs, so nothing may emit before the next statement has set it.
  shell_ = std::make_unique<ShellServices>(states_, [this](const std::string& name, Json payload) {
    bridge_->emit(name, std::move(payload));
  });
  bridge_ = std::make_unique<PageBridge>(dispatcher_, *shell_);
  menu_ = std::make_unique<NativeMenu>(
      states_, [this](const std::string& id) { bridge_->emit(kEventMenu, Json(id)); });
  // Not movable: it owns the worker threads.
  theme_ = std::make_unique<WindowTheme>([this] { return main_window_; });
  // The context gets plain pointers to menu and theme, so both must outlive it; the destructor
  // resets it first.
  context_.reset(new HostContext{states_, *bridge_, real_clock(), menu_.get(), theme_.get()});
  register_commands(dispatcher_, *context_);
  // Unique even under automation, so a second launch still hands over to a
  // driven instance; every test run has a private session bus.
  application_ = gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(application_, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
}

App::~App() {
  // Joins the worker threads while the bridge they emit into and the states
  // they read still exist.
  context_.reset();
  // Still null when startup never ran here, as in a second launch that handed its command line to
  // the first process.
  if (web_context_) g_object_unref(web_context_);
  g_object_unref(application_);
}

int App::run(const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
  // The array ends in a null that is not counted: two arguments make three entries and a count of
  // 2.
  raw.push_back(nullptr);
  return g_application_run(G_APPLICATION(application_), static_cast<int>(argv.size()), raw.data());
}

void App::on_startup(GApplication*, gpointer data) {
  auto* self = static_cast<App*>(data);
  self->web_context_ = webkit_web_context_new();
  register_ui_scheme(self->web_context_);
  if (self->options_.automation) {
    webkit_web_context_set_automation_allowed(self->web_context_, TRUE);
    g_signal_connect(self->web_context_, "automation-started", G_CALLBACK(on_automation_started),
                     self);
    // No window exists until the driver asks for one, and an application without windows or holds
    // would quit.
    g_application_hold(G_APPLICATION(self->application_));
  }
}

// Runs in the first process for its own launch and for each later one; started_ tells them apart.
// The return value becomes the exit status of the process that was launched.
int App::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<App*>(data);
  int argc = 0;
  gchar** raw = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> argv(raw, raw + argc);
  g_strfreev(raw);

  if (self->started_) {
    // A second launch: keep its file for the page, then come forward.
    const char* cwd = g_application_command_line_get_cwd(command_line);
    if (auto path = accept_hand_over(self->states_.get<PendingOpen>(), *self->bridge_, argv,
                                     cwd ? cwd : "")) {
      hand_to_page(self->states_.get<AllowedPaths>(), *path);
    }
    self->bring_to_front();
    return 0;
  }
  self->started_ = true;
  // The setup step.
  store_start_argument(self->states_.get<PendingOpen>(), argv);
  if (!self->options_.automation) {
    // The start argument is stored before any load begins, so the page cannot run ahead of it.
    WebKitWebView* view = self->create_view();
    self->main_window_ = self->create_window(view);
    webkit_web_view_load_uri(view, kUiEntry);
  }
  return 0;
}

WebKitWebView* App::create_view() {
  WebKitUserContentManager* manager = bridge_->create_content_manager();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                   manager, "is-controlled-by-automation", options_.automation, nullptr));
  // The view holds its own reference, so the one from creation is dropped.
  g_object_unref(manager);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, g_getenv("ZARVEL_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(
      settings, g_getenv("ZARVEL_CONSOLE") != nullptr);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (choose_page_rendering("/dev/dri", g_getenv("ZARVEL_RENDERING")) == PageRendering::Processor)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Must come before the first load: the bridge trusts a document only after following its load
  // from the start.
  bridge_->add_view(view);
  return view;
}

GtkWindow* App::create_window(WebKitWebView* view) {
  GtkWidget* window = gtk_application_window_new(application_);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = kWindowMinWidth;
  hints.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // Packed at the end so that the menu bar, packed at the start, stays above it.
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  std::string menu_error;
  if (!menu_->attach(GTK_WINDOW(window), GTK_BOX(box), view, menu_error)) {
    std::fprintf(stderr, "Zarvel 启动失败: %s\n", menu_error.c_str());
    std::exit(kStartupFailureStatus);
  }
  shell_->attach(GTK_WINDOW(window), view);
  gtk_widget_show_all(window);
  // A driven view that the driver closes takes its window with it.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  return GTK_WINDOW(window);
}

void App::bring_to_front() {
  GList* windows = gtk_application_get_windows(application_);
  GtkWindow* window = main_window_ ? main_window_ : windows ? GTK_WINDOW(windows->data) : nullptr;
  if (!window) return;
  gtk_window_deiconify(window);
  gtk_window_present_with_time(window, GDK_CURRENT_TIME);
}

void App::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_application_info_set_version(info, 0, 10, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

WebKitWebView* App::on_automation_view(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<App*>(data);
  WebKitWebView* view = self->create_view();
  GtkWindow* window = self->create_window(view);
  if (!self->main_window_) {
    self->main_window_ = window;
    // GObject clears main_window_ when this window is destroyed, so the next view the driver asks
    // for becomes the main one. Until then later windows leave it alone.
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&self->main_window_));
  }
  return view;
}

}  // namespace zarvel::gtk
