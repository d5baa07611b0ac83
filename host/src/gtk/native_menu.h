#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "commands/menu/menu_tree.h"
#include "lib/host_context.h"

namespace zarvel::gtk {

// The window's menu bar, rebuilt whole from the four menu states whenever one
// of them changes. Chosen items are reported by id; the edit items act on the
// web view directly.
class NativeMenu : public MenuRebuilder {
 public:
  NativeMenu(StateRegistry& states, std::function<void(const std::string&)> on_chosen);
  ~NativeMenu() override;

  // Puts the menu bar at the top of `box` and its accelerators on `window`.
  // The first build uses the defaults; false (with the reason) when it fails.
  bool attach(GtkWindow* window, GtkBox* box, WebKitWebView* view, std::string& error);

  // Queues a rebuild on the main loop; safe from any thread.
  bool request_rebuild() override;

  // The labels, checks and accelerators as shown. End-to-end tests cannot
  // read a native menu: when ZARVEL_TEST_MENU_SNAPSHOT names a file, every
  // installed menu is written there as this JSON. Inert when unset.
  Json describe() const;

 private:
  void rebuild();
  bool install(const MenuBuild& build, std::string& error);
  GtkWidget* build_item(const MenuNode& node, GtkAccelGroup* accel, std::string& error);
  static gboolean on_idle_rebuild(gpointer data);
  static void on_item_activated(GtkMenuItem* item, gpointer data);

  StateRegistry& states_;
  std::function<void(const std::string&)> on_chosen_;
  GtkWindow* window_ = nullptr;
  GtkBox* box_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkAccelGroup* accel_ = nullptr;
  MenuBuild shown_;
  // Queued rebuilds hold a weak reference, so one that runs after the menu is
  // gone does nothing.
  std::shared_ptr<NativeMenu*> alive_;
};

}  // namespace zarvel::gtk
