#include "gtk/opener.h"

#include <memory>
#include <string_view>

namespace zarvel::gtk {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

// Percent-decodes a parameter name for comparison, so "%61ttach" is "attach".
std::string decoded_name(std::string_view name) {
  gchar* decoded = g_uri_unescape_segment(name.data(), name.data() + name.size(), nullptr);
  std::string text = decoded ? decoded : std::string(name);
  g_free(decoded);
  return lower_ascii(text);
}

// A mail address without the parameters that attach files. Mail programs
// take "attach" and "attachment" (some with a trailing "s"); every spelling
// whose name starts with "attach" is dropped.
std::string without_attachments(const std::string& url) {
  const size_t query = url.find('?');
  if (query == std::string::npos) return url;
  const size_t fragment = url.find('#', query);
  const std::string head = url.substr(0, query);
  const std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
  const std::string_view params(
      url.data() + query + 1, (fragment == std::string::npos ? url.size() : fragment) - query - 1);
  std::string kept;
  size_t start = 0;
  while (start <= params.size()) {
    size_t end = params.find('&', start);
    if (end == std::string_view::npos) end = params.size();
    const std::string_view param = params.substr(start, end - start);
    const std::string_view name = param.substr(0, param.find('='));
    if (!param.empty() && decoded_name(name).rfind("attach", 0) != 0) {
      if (!kept.empty()) kept += '&';
      kept += param;
    }
    start = end + 1;
  }
  return kept.empty() ? head + tail : head + "?" + kept + tail;
}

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

OpenableUrl openable_url(const std::string& url) {
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f)
      return {std::nullopt, "an address with control characters is not opened"};
  }
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  const std::string name = scheme ? lower_ascii(scheme) : std::string();
  g_free(scheme);
  if (name != "http" && name != "https" && name != "mailto") {
    return {std::nullopt, "only http, https and mailto addresses are opened: " + url};
  }
  return {name == "mailto" ? without_attachments(url) : url, {}};
}

void launch_uri(const std::string& uri, GtkWindow* window, Respond respond) {
  GAppLaunchContext* context = launch_context(window);
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Respond> respond(static_cast<Respond*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*respond)(Reply::result(nullptr));
        } else {
          (*respond)(Reply::rejection("cannot open " + take_error(error)));
        }
      },
      new Respond(std::move(respond)));
  if (context) g_object_unref(context);
}

}  // namespace zarvel::gtk
