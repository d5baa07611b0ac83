#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/state.h"

namespace zarvel {

// The native menu's shape is the host's; labels, check marks, the user's
// accelerators and the recent list come from the page and are resolved here,
// without any toolkit, so the whole tree can be checked in tests.

enum class MenuKind { Item, Check, Native, Submenu, Separator };
enum class NativeEdit { None, Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuNode {
  MenuKind kind = MenuKind::Item;
  std::string id;  // empty for separators
  std::string label;
  // The toolkit's accelerator form ("<Primary><Shift>o"), when the item has one.
  std::optional<std::string> accelerator;
  bool checked = false;
  bool enabled = true;
  NativeEdit edit = NativeEdit::None;
  std::vector<MenuNode> children;
};

struct MenuInputs {
  std::map<std::string, std::string> labels;
  std::set<std::string> checked;
  std::vector<MenuRecentItem> recent;
  std::map<std::string, std::optional<std::string>> accelerators;
};

struct MenuBuild {
  std::vector<MenuNode> roots;  // the menu bar's submenus, in order
  std::optional<std::string> error;
};

// The built-in Chinese labels, one per id of the tree (74 pairs).
const std::vector<std::pair<std::string_view, std::string_view>>& default_menu_labels();

// Resolves every label, check mark and accelerator of the tree. An
// accelerator text that cannot be read fails the whole build, so the caller
// keeps the menu it has.
MenuBuild build_menu(const MenuInputs& inputs);

// "CmdOrCtrl+Shift+O" -> "<Primary><Shift>o"; none for a text that names no
// key or an unknown modifier. "Mod", "Ctrl", "CmdOrCtrl" and their long forms
// all mean the primary modifier.
std::optional<std::string> toolkit_accelerator(std::string_view text);

// The ids the menu sends for recent documents: "recent:" and the path.
inline constexpr std::string_view kRecentMenuPrefix = "recent:";

}  // namespace zarvel
