/*
 * Launches a URI through the desktop's default handler without blocking, then turns the outcome
 * into a reply: a null result, or a rejection with GLib's message.
 */
#include "gtk/opener.h"

#include <memory>

namespace zarvel::gtk {
namespace {

// Frees the error, so it must not be used afterwards.
std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

GAppLaunchContext* launch_context(GtkWindow* window) {
  GdkDisplay* display =
      window ? gtk_widget_get_display(GTK_WIDGET(window)) : gdk_display_get_default();
  return display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr;
}

}  // namespace

void launch_uri(const std::string& uri, GtkWindow* window, Respond respond) {
  GAppLaunchContext* context = launch_context(window);
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // The callback was put on the heap to outlast launch_uri(); this takes it back and frees
        // it on either outcome.
        std::unique_ptr<Respond> respond(static_cast<Respond*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*respond)(Reply::result(nullptr));
        } else {
          (*respond)(Reply::rejection("cannot open " + take_error(error)));
        }
      },
      new Respond(std::move(respond)));
  // The launch holds its own reference until it ends.
  if (context) g_object_unref(context);
}

}  // namespace zarvel::gtk
