/*
 * Switches GTK's theme preference on the main loop, whichever thread asks. request_theme queues a
 * one-shot source on the default main context, and on_idle calls apply there. The object and each
 * queued request share a handle, so a request that outlives its WindowTheme does nothing.
 */
#include "gtk/window_theme.h"

#include <cstdio>

namespace zarvel::gtk {

struct WindowTheme::Request {
  std::weak_ptr<WindowTheme*> theme;
  bool dark;
};

WindowTheme::WindowTheme(std::function<GtkWindow*()> main_window)
    : main_window_(std::move(main_window)), alive_(std::make_shared<WindowTheme*>(this)) {}

// on_idle tests the pointer as well as the lock, so a handle still held elsewhere cannot lead back
// here.
WindowTheme::~WindowTheme() { *alive_ = nullptr; }

bool WindowTheme::request_theme(bool dark) {
  auto* request = new Request{alive_, dark};
  GSource* source = g_idle_source_new();
  // Idle sources start at a lower priority, which would leave the change waiting behind redraws.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  // The request is freed when the source is destroyed, so on_idle must not delete it.
  g_source_set_callback(source, on_idle, request,
                        [](gpointer data) { delete static_cast<Request*>(data); });
  const guint id = g_source_attach(source, nullptr);
  g_source_unref(source);
  return id != 0;
}

gboolean WindowTheme::on_idle(gpointer data) {
  auto* request = static_cast<Request*>(data);
  auto alive = request->theme.lock();
  if (alive && *alive) (*alive)->apply(request->dark);
  return G_SOURCE_REMOVE;
}

void WindowTheme::apply(bool dark) {
  GtkWindow* window = main_window_();
  if (!window) return;
  GtkSettings* settings = gtk_settings_get_for_screen(gtk_window_get_screen(window));
  if (!settings) {
    std::fprintf(stderr, "set_window_theme: 设置窗口主题失败 %s\n", "no settings for the screen");
    return;
  }
  // The frame, the menu bar and the native dialogs take GTK's dark variant.
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace zarvel::gtk
