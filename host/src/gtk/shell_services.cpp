#include "gtk/shell_services.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "commands/fs/canonical_path.h"
#include "commands/fs/path_authorization.h"
#include "core/utf8.h"
#include "gtk/opener.h"
#include "gtk/ui_scheme.h"
#include "lib/product.h"
#include "lib/startup.h"

namespace zarvel::gtk {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr int kFileManagerTimeoutMs = 5000;
// A dialog's filter list is built on the main thread while the page waits;
// no file type list needs more than these.
constexpr size_t kMaxDialogFilters = 32;
constexpr size_t kMaxFilterExtensions = 512;
constexpr size_t kMaxFilterText = 256;

// Callback casts for signal handlers with a signature G_CALLBACK cannot see.
template <typename F>
GCallback callback(F* function) {
  return reinterpret_cast<GCallback>(function);
}

// "*.[mM][dD]": matches an extension in any case, as users name files.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (std::isdigit(c) || c == '.' || c == '-' || c == '_' || c == '+') {
      pattern += static_cast<char>(c);
    } else {
      return {};  // glob characters in an extension would widen the filter
    }
  }
  return pattern;
}

// Why the filters cannot be shown, or empty when they can. A filter list is
// built on the main thread while the page waits; no file type list needs
// more than these.
std::string filters_refusal(const Json& filters) {
  if (filters.size() > kMaxDialogFilters) {
    return "too many dialog filters (" + std::to_string(filters.size()) + ", at most " +
           std::to_string(kMaxDialogFilters) + ")";
  }
  for (const Json& spec : filters) {
    if (spec["name"].get_ref<const std::string&>().size() > kMaxFilterText) {
      return "a dialog filter name is too long";
    }
    const Json& extensions = spec["extensions"];
    if (extensions.size() > kMaxFilterExtensions) {
      return "too many extensions in one dialog filter (" + std::to_string(extensions.size()) +
             ", at most " + std::to_string(kMaxFilterExtensions) + ")";
    }
    for (const Json& extension : extensions) {
      if (extension.get_ref<const std::string&>().size() > kMaxFilterText) {
        return "a dialog filter extension is too long";
      }
    }
  }
  return {};
}

// The filters are checked against the list's DialogFilter record before this runs.
void add_filters(GtkFileChooser* chooser, const Json& filters) {
  for (const Json& spec : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec["name"].get<std::string>().c_str());
    bool any = false;
    for (const Json& extension : spec["extensions"]) {
      const std::string text = extension.get<std::string>();
      const std::string pattern = text == "*" ? std::string("*") : any_case_pattern(text);
      if (pattern.empty()) continue;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
      any = true;
    }
    if (any) {
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    } else {
      g_object_ref_sink(filter);
      g_object_unref(filter);
    }
  }
}

struct RevealRequest {
  std::vector<std::string> uris;
  std::string folder_uri;  // the first item's folder, for when no file manager answers
  GtkWindow* window;
  Respond respond;
};

}  // namespace

ShellServices::ShellServices(StateRegistry& states, Emit emit)
    : states_(states), emit_(std::move(emit)), answers_(DialogAnswers::from_environment()) {}

void ShellServices::attach(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window_));
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view_));
  g_signal_connect(window, "delete-event", callback(on_delete), this);
  g_signal_connect(view, "load-changed", callback(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", callback(on_web_process_terminated), this);
  g_signal_connect(view, "decide-policy", callback(on_decide_policy), this);
  g_signal_connect(view, "create", callback(on_create), this);
  // Connected ahead of the view's own handlers, which still run, so the page
  // sees the drop as well.
  g_signal_connect(view, "drag-data-received", callback(on_drag_data), this);
  g_signal_connect(view, "drag-drop", callback(on_drag_drop), this);
}

void ShellServices::handle(const std::string& operation, const Json& args, Respond respond) {
  const protocol::CallSpec* spec = protocol::find_shell_operation(operation);
  if (!spec) return respond(Reply::rejection("unknown shell operation " + operation));
  // Arguments are decoded as strictly as a command's: a missing or mistyped
  // member rejects the call before anything is shown or opened.
  run_call(*spec, args, respond, [&](const Args& decoded) { route(decoded, respond); });
}

void ShellServices::route(const Args& args, const Respond& respond) {
  using namespace protocol::shell_op;
  const std::string_view name = args.spec().name;
  if (name == kDialogOpen.name) return open_dialog(args, respond);
  if (name == kDialogSave.name) return save_dialog(args, respond);
  if (name == kOpenerOpenUrl.name) return open_url(args, respond);
  if (name == kOpenerRevealItems.name) return reveal_items(args, respond);
  if (name == kWindowClose.name) return close_window(respond);
  if (name == kWindowSetTitle.name) {
    const std::string title = args.text("title");
    if (window_) gtk_window_set_title(window_, title.c_str());
    return respond(Reply::result(nullptr));
  }
  if (name == kWindowTakeRestart.name) {
    Json answer = restart_.empty() ? Json(nullptr) : Json{{"reason", restart_}};
    restart_.clear();
    return respond(Reply::result(std::move(answer)));
  }
  if (name == kWindowInterceptClose.name) {
    intercept_close_ = args.boolean("enabled");
    return respond(Reply::result(nullptr));
  }
  respond(Reply::rejection("shell operation " + std::string(name) + " is not built"));
}

// Dialogs.

// Dialog titles are the page's texts, in the page's language.
void ShellServices::open_dialog(const Args& args, Respond respond) {
  const std::string kind = args.text("kind");
  const std::string title = args.text("title");
  const Json& filters = args.value("filters");
  if (auto refusal = filters_refusal(filters); !refusal.empty()) {
    return respond(Reply::rejection(refusal));
  }
  if (kind != "file" && kind != "folder") {
    return respond(Reply::rejection("dialog.open: kind must be \"file\" or \"folder\", not " +
                                    Json(kind).dump()));
  }
  const bool folder = kind == "folder";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), window_,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  if (!folder) add_filters(GTK_FILE_CHOOSER(dialog), filters);
  Json request = {
      {"operation", "dialog.open"}, {"kind", kind}, {"title", title}, {"filters", filters}};
  run_dialog(dialog, std::move(request), std::move(respond));
}

void ShellServices::save_dialog(const Args& args, Respond respond) {
  const std::string title = args.text("title");
  const std::string default_path = args.text("defaultPath");
  const Json& filters = args.value("filters");
  if (auto refusal = filters_refusal(filters); !refusal.empty()) {
    return respond(Reply::rejection(refusal));
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), window_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, filters);
  if (!default_path.empty()) {
    gchar* folder = g_path_get_dirname(default_path.c_str());
    gchar* name = g_path_get_basename(default_path.c_str());
    if (g_path_is_absolute(folder) && g_file_test(folder, G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, folder);
    }
    if (std::string(name) != "/" && std::string(name) != ".") {
      gtk_file_chooser_set_current_name(chooser, name);
    }
    g_free(folder);
    g_free(name);
  }
  Json request = {{"operation", "dialog.save"},
                  {"title", title},
                  {"defaultPath", default_path},
                  {"filters", filters}};
  run_dialog(dialog, std::move(request), std::move(respond));
}

void ShellServices::run_dialog(GtkFileChooserNative* dialog, Json request, Respond respond) {
  if (answers_.active()) {
    g_object_unref(dialog);
    auto answer = answers_.answer(request);
    if (!answer) return respond(Reply::result(nullptr));
    return answer_with_path(*answer, respond);
  }
  struct Pending {
    ShellServices* self;
    Respond respond;
  };
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect_data(
      dialog, "response", callback(+[](GtkNativeDialog* native, gint response, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        std::string path;
        if (response == GTK_RESPONSE_ACCEPT) {
          gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native));
          if (chosen) path = chosen;
          g_free(chosen);
        }
        if (path.empty()) {
          pending->respond(Reply::result(nullptr));
        } else {
          pending->self->answer_with_path(path, pending->respond);
        }
        g_object_unref(native);
      }),
      new Pending{this, std::move(respond)},
      [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The page may use a chosen path at once: it is authorised before it is handed over.
// A name that is not UTF-8 is refused: the page would hold it with
// replacement characters and later name a different file.
void ShellServices::answer_with_path(const std::string& path, const Respond& respond) {
  if (!is_valid_utf8(path)) {
    return respond(Reply::rejection("文件名不是有效的 UTF-8，无法打开: " + escaped_name(path)));
  }
  AllowedPaths& allowed = states_.get<AllowedPaths>();
  auto authorised = authorize_path(allowed, path);
  if (auto* error = std::get_if<HostError>(&authorised)) return respond(Reply::error(*error));
  // A save target may not exist yet: it is handed in its canonical form all the same.
  auto canonical = resolve_for_writing(path);
  if (auto* resolved = std::get_if<std::string>(&canonical)) allowed.hand(*resolved);
  respond(Reply::result(Json(path)));
}

// The opener.

void ShellServices::open_url(const Args& args, Respond respond) {
  auto openable = openable_url(args.text("url"));
  if (!openable.url) return respond(Reply::rejection(openable.refusal));
  launch_uri(*openable.url, window_, std::move(respond));
}

void ShellServices::reveal_items(const Args& args, Respond respond) {
  const std::vector<std::string> paths = args.text_list("paths");
  if (paths.empty()) return respond(Reply::rejection("opener.revealItems needs a list of paths"));
  auto request = std::make_unique<RevealRequest>();
  request->window = window_;
  // Like every path the page hands over: it must exist and be authorised,
  // checked for all items before the file manager is asked for any.
  const AllowedPaths& allowed = states_.get<AllowedPaths>();
  for (const std::string& item : paths) {
    auto canonical = check_authorised(allowed, item);
    if (auto* error = std::get_if<HostError>(&canonical)) return respond(Reply::error(*error));
    const std::string& path = std::get<std::string>(canonical);
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return respond(Reply::rejection("cannot name " + path + " as an address"));
    request->uris.emplace_back(uri);
    g_free(uri);
    if (request->folder_uri.empty()) {
      gchar* folder = g_filename_to_uri(parent_of(path).c_str(), nullptr, nullptr);
      if (folder) request->folder_uri = folder;
      g_free(folder);
    }
  }
  request->respond = std::move(respond);

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) {
    launch_uri(request->folder_uri, request->window, std::move(request->respond));
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& uri : request->uris) g_variant_builder_add(&uris, "s", uri.c_str());
  g_dbus_connection_call(
      bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
      g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
          g_variant_unref(reply);
          return request->respond(Reply::result(nullptr));
        }
        g_error_free(error);
        // No file manager speaks the interface: show the folder instead.
        launch_uri(request->folder_uri, request->window, std::move(request->respond));
      },
      request.release());
  g_object_unref(bus);
}

// The window.

void ShellServices::close_window(Respond respond) {
  respond(Reply::result(nullptr));
  closing_ = true;
  if (window_) gtk_window_close(window_);
}

gboolean ShellServices::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<ShellServices*>(data);
  if (self->closing_ || !self->intercept_close_) return FALSE;
  // A page that has stopped responding would never answer: let the window go.
  if (self->view_ && !webkit_web_view_get_is_web_process_responsive(self->view_)) return FALSE;
  // Held: the page asks about unsaved work and closes the window itself.
  self->emit_(kEventCloseRequested, nullptr);
  return TRUE;
}

void ShellServices::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new page has not asked to hold close requests, whatever the last one did.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<ShellServices*>(data)->intercept_close_ = false;
}

void ShellServices::on_web_process_terminated(WebKitWebView* view,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer data) {
  auto* self = static_cast<ShellServices*>(data);
  // A page that is gone can no longer answer; the window must stay closable.
  self->intercept_close_ = false;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // The window would show its last picture and answer nothing: load the UI
  // afresh. The new page learns why through window.takeRestart, which is
  // also where text kept for it would be handed back.
  self->restart_ = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory" : "crashed";
  webkit_web_view_load_uri(view, kUiEntry);
}

// Drops.

void ShellServices::on_drag_data(GtkWidget*, GdkDragContext* context, gint, gint,
                                 GtkSelectionData* data, guint, guint, gpointer self_data) {
  auto* self = static_cast<ShellServices*>(self_data);
  if (context != self->drag_) {
    self->drag_ = context;
    self->dragged_paths_.clear();
    self->drop_pending_ = false;
  }
  gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
  if (!uris) return;
  self->dragged_paths_.clear();
  for (gchar** uri = uris; *uri; ++uri) {
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path && is_valid_utf8(path)) {
      self->dragged_paths_.emplace_back(path);
    } else if (path) {
      std::fprintf(stderr, "Zarvel: 文件名不是有效的 UTF-8，无法打开: %s\n",
                   escaped_name(path).c_str());
    }
    g_free(path);
  }
  g_strfreev(uris);
  if (self->drop_pending_) self->emit_drop(self->drop_x_, self->drop_y_);
}

gboolean ShellServices::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                     guint, gpointer self_data) {
  auto* self = static_cast<ShellServices*>(self_data);
  // The page hears of the point in device pixels, as the web view measures it.
  const int scale = gtk_widget_get_scale_factor(widget);
  if (context == self->drag_ && !self->dragged_paths_.empty()) {
    self->emit_drop(x * scale, y * scale);
  } else {
    self->drag_ = context;
    self->drop_pending_ = true;
    self->drop_x_ = x * scale;
    self->drop_y_ = y * scale;
  }
  return FALSE;  // the view still completes the drop for the page
}

void ShellServices::emit_drop(int x, int y) {
  drop_pending_ = false;
  if (dragged_paths_.empty()) return;
  AllowedPaths& allowed = states_.get<AllowedPaths>();
  for (const auto& path : dragged_paths_) hand_to_page(allowed, path);
  Json payload = {{"paths", dragged_paths_}, {"x", x}, {"y", y}};
  dragged_paths_.clear();
  drag_ = nullptr;
  emit_(kEventFileDrop, std::move(payload));
}

}  // namespace zarvel::gtk
