/*
 * Builds the GTK menu bar from a menu tree, swaps it into the window and routes activated items.
 * attach() does the first build; request_rebuild() brings later ones to the main loop, where
 * rebuild() reads the states again. Both go through install(), which replaces the old bar only
 * once the new one is complete. An activated edit item runs its command on the web view, and other
 * items pass their id to the callback.
 */
#include "gtk/native_menu.h"

#include <glib/gstdio.h>

#include <cstdio>

#include "commands/menu/menu_commands.h"

namespace zarvel::gtk {
namespace {

constexpr const char* kIdKey = "zarvel-menu-id";
constexpr const char* kEditKey = "zarvel-menu-edit";

// Null means the item is no edit item; on_item_activated() then reports its id instead.
const char* editing_command(NativeEdit edit) {
  switch (edit) {
    case NativeEdit::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case NativeEdit::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case NativeEdit::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case NativeEdit::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case NativeEdit::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case NativeEdit::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case NativeEdit::None:
      break;
  }
  return nullptr;
}

void write_snapshot(const Json& shown) {
  const char* target = g_getenv("ZARVEL_TEST_MENU_SNAPSHOT");
  if (!target || !*target) return;
  // Written beside and renamed, so a reader never sees half a menu.
  const std::string temp = std::string(target) + ".tmp";
  const std::string text = shown.dump();
  if (g_file_set_contents(temp.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr))
    g_rename(temp.c_str(), target);
}

Json describe_nodes(const std::vector<MenuNode>& nodes) {
  Json out = Json::array();
  for (const MenuNode& node : nodes) {
    if (node.kind == MenuKind::Separator) continue;
    Json entry = {{"id", node.id}, {"label", node.label}};
    if (node.kind == MenuKind::Check) entry["checked"] = node.checked;
    if (node.accelerator) entry["accelerator"] = *node.accelerator;
    // Written only when false, so a missing "enabled" means the item can be chosen.
    if (!node.enabled) entry["enabled"] = false;
    // An empty submenu still gets an empty "children" array, which tells it from a plain item.
    if (!node.children.empty() || node.kind == MenuKind::Submenu)
      entry["children"] = describe_nodes(node.children);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

NativeMenu::NativeMenu(StateRegistry& states, std::function<void(const std::string&)> on_chosen)
    : states_(states),
      on_chosen_(std::move(on_chosen)),
      alive_(std::make_shared<NativeMenu*>(this)) {}

NativeMenu::~NativeMenu() {
  *alive_ = nullptr;
  if (accel_) g_object_unref(accel_);
}

bool NativeMenu::attach(GtkWindow* window, GtkBox* box, WebKitWebView* view, std::string& error) {
  window_ = window;
  box_ = box;
  view_ = view;
  // Forgets the bar of an earlier window without destroying it: under automation each new window
  // attaches here, and install() would otherwise remove the old window's bar.
  bar_ = nullptr;
  if (accel_) g_object_unref(accel_);
  accel_ = nullptr;
  return install(build_menu(current_menu_inputs(states_)), error);
}

bool NativeMenu::request_rebuild() {
  // On the heap since the rebuild may run later; the last argument frees it afterwards. On the
  // thread that owns the main context the rebuild can run before this call returns.
  auto* weak = new std::weak_ptr<NativeMenu*>(alive_);
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, on_idle_rebuild, weak, [](gpointer data) {
    delete static_cast<std::weak_ptr<NativeMenu*>*>(data);
  });
  return true;
}

gboolean NativeMenu::on_idle_rebuild(gpointer data) {
  auto alive = static_cast<std::weak_ptr<NativeMenu*>*>(data)->lock();
  if (alive && *alive) (*alive)->rebuild();
  return G_SOURCE_REMOVE;
}

void NativeMenu::rebuild() {
  if (!window_) return;
  const MenuBuild build = build_menu(current_menu_inputs(states_));
  std::string error;
  if (build.error) {
    std::fprintf(stderr, "set_menu_labels: 构建菜单失败 %s\n", build.error->c_str());
    return;
  }
  if (!install(build, error))
    std::fprintf(stderr, "set_menu_labels: 应用菜单失败 %s\n", error.c_str());
}

bool NativeMenu::install(const MenuBuild& build, std::string& error) {
  if (build.error) {
    error = *build.error;
    return false;
  }
  GtkAccelGroup* accel = gtk_accel_group_new();
  GtkWidget* bar = gtk_menu_bar_new();
  for (const MenuNode& root : build.roots) {
    GtkWidget* item = build_item(root, accel, error);
    if (!item) {
      gtk_widget_destroy(bar);
      g_object_unref(accel);
      return false;
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  }
  // Every item has been built by now, so a failure above has left the old bar and its accelerators
  // in place.
  if (bar_) gtk_widget_destroy(bar_);
  if (accel_) {
    gtk_window_remove_accel_group(window_, accel_);
    g_object_unref(accel_);
  }
  bar_ = bar;
  accel_ = accel;
  gtk_window_add_accel_group(window_, accel_);
  gtk_box_pack_start(box_, bar_, FALSE, FALSE, 0);
  // Index 0 keeps a rebuilt bar first in the box, ahead of the view.
  gtk_box_reorder_child(box_, bar_, 0);
  gtk_widget_show_all(bar_);
  // describe() reads shown_, so it is set before the snapshot is written.
  shown_ = build;
  write_snapshot(describe());
  return true;
}

// Returns null with `error` set when the item or anything below it has an accelerator GTK cannot
// parse; the caller then throws away what it had built. Recurses through submenus.
GtkWidget* NativeMenu::build_item(const MenuNode& node, GtkAccelGroup* accel, std::string& error) {
  if (node.kind == MenuKind::Separator) return gtk_separator_menu_item_new();
  GtkWidget* item = node.kind == MenuKind::Check
                        ? gtk_check_menu_item_new_with_label(node.label.c_str())
                        : gtk_menu_item_new_with_label(node.label.c_str());
  if (node.kind == MenuKind::Check) {
    // Set before the signal is connected: setting the state activates the item.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
  }
  gtk_widget_set_sensitive(item, node.enabled);
  if (node.kind == MenuKind::Submenu) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accel);
    for (const MenuNode& child : node.children) {
      GtkWidget* built = build_item(child, accel, error);
      if (!built) {
        gtk_widget_destroy(menu);
        gtk_widget_destroy(item);
        return nullptr;
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), built);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    // A submenu head opens its children and nothing more, so it gets no accelerator, id or
    // handler.
    return item;
  }
  if (node.accelerator) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(node.accelerator->c_str(), &key, &modifiers);
    if (key == 0) {
      error = "无法识别的快捷键 " + *node.accelerator;
      gtk_widget_destroy(item);
      return nullptr;
    }
    gtk_widget_add_accelerator(item, "activate", accel, key, modifiers, GTK_ACCEL_VISIBLE);
  }
  // The item owns a copy of the id, freed with it, because the tree it comes from may be gone when
  // the item is chosen.
  g_object_set_data_full(G_OBJECT(item), kIdKey, g_strdup(node.id.c_str()), g_free);
  // The enum value travels inside the pointer itself, so there is nothing to free.
  g_object_set_data(G_OBJECT(item), kEditKey, GINT_TO_POINTER(static_cast<int>(node.edit)));
  g_signal_connect(item, "activate", G_CALLBACK(on_item_activated), this);
  return item;
}

void NativeMenu::on_item_activated(GtkMenuItem* item, gpointer data) {
  auto* self = static_cast<NativeMenu*>(data);
  const auto edit =
      static_cast<NativeEdit>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kEditKey)));
  if (const char* command = editing_command(edit)) {
    if (self->view_) webkit_web_view_execute_editing_command(self->view_, command);
    return;
  }
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
  // The id is reported before the rebuild below, which may replace this item at once.
  if (id) self->on_chosen_(id);
  // GTK has already flipped the mark; the page decides what is checked and
  // says so with `set_menu_checked`, so the mark is put back until then.
  if (GTK_IS_CHECK_MENU_ITEM(item)) self->request_rebuild();
}

Json NativeMenu::describe() const { return describe_nodes(shown_.roots); }

}  // namespace zarvel::gtk
