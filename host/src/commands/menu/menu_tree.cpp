/*
 * Turns a fixed menu layout plus the page's labels, check marks, accelerators and recent list into
 * a tree of plain nodes. build_menu walks the rows of shape() in order and build_node fills one
 * node per row, recursing into submenus. Label texts come from resolve_label, and accelerator
 * texts pass through toolkit_accelerator, which asks key_name for the final key. The layout and
 * the built-in labels are constant tables made on first use, so builds share no changing state.
 * The first unreadable accelerator stops the walk, and the result then carries an error and no
 * roots.
 */
#include "commands/menu/menu_tree.h"

#include <algorithm>
#include <cctype>

namespace zarvel {
namespace {

// One row of the menu's shape. `accelerator` is the default; `overridable`
// says whether the user's accelerators apply to the item at all.
struct Row {
  MenuKind kind;
  // A view that owns nothing: the rows live in a static table, so the id and the accelerator must
  // come from string literals, not from temporary strings.
  std::string_view id;
  std::string_view accelerator = {};
  bool overridable = false;
  NativeEdit edit = NativeEdit::None;
  // Only submenu rows have children. The "recent" row stays empty here because build_node makes
  // its entries from the inputs.
  std::vector<Row> children = {};
};

// Overridable even without a default, so "formatRule" shows no accelerator until the user assigns
// one.
Row item(std::string_view id, std::string_view accelerator = {}) {
  return {MenuKind::Item, id, accelerator, true};
}
// Not overridable: build_node never looks up a user accelerator for such an id, so one that is
// sent has no effect, not even an error.
Row plain(std::string_view id) { return {MenuKind::Item, id}; }
// Overriding is off unless asked for, unlike item(): the four mode rows pass true, while the theme
// and language rows have no accelerator at all.
Row check(std::string_view id, std::string_view accelerator = {}, bool overridable = false) {
  return {MenuKind::Check, id, accelerator, overridable};
}
Row native(std::string_view id, NativeEdit edit) { return {MenuKind::Native, id, {}, false, edit}; }
Row submenu(std::string_view id, std::vector<Row> children) {
  return {MenuKind::Submenu, id, {}, false, NativeEdit::None, std::move(children)};
}
Row separator() { return {MenuKind::Separator, {}}; }

const std::vector<Row>& shape() {
  // Built on the first call and reused afterwards; row order is menu order. A new id also needs a
  // pair in default_menu_labels, or the raw id appears as its label. A default accelerator must be
  // readable by toolkit_accelerator, since a bad one fails the build just as a bad user text does.
  static const std::vector<Row> rows = {
      submenu("file", {item("new", "CmdOrCtrl+N"), item("open", "CmdOrCtrl+O"),
                       item("openFolder", "CmdOrCtrl+Shift+O"), submenu("recent", {}), separator(),
                       item("save", "CmdOrCtrl+S"), item("saveAs", "CmdOrCtrl+Shift+S"),
                       item("compareWithDisk", "CmdOrCtrl+Shift+C"), separator(),
                       submenu("export", {item("exportHtml", "CmdOrCtrl+Shift+H"),
                                          item("exportPdf", "CmdOrCtrl+Shift+P"),
                                          item("exportDocx", "CmdOrCtrl+Shift+D"),
                                          item("exportPng", "CmdOrCtrl+Shift+G")}),
                       item("print", "CmdOrCtrl+P"), item("close", "CmdOrCtrl+W"), separator(),
                       item("settings", "CmdOrCtrl+Comma"), plain("openWith")}),
      submenu("edit",
              {native("undo", NativeEdit::Undo), native("redo", NativeEdit::Redo), separator(),
               native("cut", NativeEdit::Cut), native("copy", NativeEdit::Copy),
               native("paste", NativeEdit::Paste), native("selectAll", NativeEdit::SelectAll),
               separator(), item("find", "CmdOrCtrl+F"), item("findReplace", "CmdOrCtrl+H"),
               item("globalSearch", "CmdOrCtrl+Shift+F")}),
      submenu("format", {item("formatHeading1", "CmdOrCtrl+1"),
                         item("formatHeading2", "CmdOrCtrl+2"),
                         item("formatHeading3", "CmdOrCtrl+3"),
                         item("formatHeading4", "CmdOrCtrl+4"),
                         item("formatHeading5", "CmdOrCtrl+5"),
                         item("formatHeading6", "CmdOrCtrl+6"),
                         item("formatParagraph", "CmdOrCtrl+0"),
                         item("formatBold", "CmdOrCtrl+B"),
                         item("formatItalic", "CmdOrCtrl+I"),
                         item("formatUnderline", "CmdOrCtrl+U"),
                         item("formatStrike", "CmdOrCtrl+Shift+X"),
                         item("formatCode", "CmdOrCtrl+E"),
                         item("formatLink", "CmdOrCtrl+K"),
                         item("formatQuote", "CmdOrCtrl+Shift+Q"),
                         item("formatBulletList", "CmdOrCtrl+Shift+8"),
                         item("formatOrderedList", "CmdOrCtrl+Shift+9"),
                         item("formatTaskList", "CmdOrCtrl+Shift+7"),
                         item("formatCodeBlock", "CmdOrCtrl+Shift+K"),
                         item("formatTable", "CmdOrCtrl+Shift+T"),
                         item("formatRule"),
                         item("formatClear", "CmdOrCtrl+Shift+R"),
                         submenu("formatImage", {plain("imageToAbsolute"), plain("imageToRelative"),
                                                 plain("imageToInline")}),
                         submenu("formatModel", {plain("modelToAbsolute"), plain("modelToRelative"),
                                                 plain("modelToInline")})}),
      submenu("view",
              {check("sourceMode", "CmdOrCtrl+Shift+M", true),
               check("mixedMode", "CmdOrCtrl+Shift+B", true),
               check("editMode", "CmdOrCtrl+Shift+E", true),
               check("browseMode", "CmdOrCtrl+Shift+V", true), separator(), check("themeSystem"),
               check("themeParchment"), check("themeDark"), check("themeMint")}),
      submenu("language", {check("langAuto"), check("langZh"), check("langEn")}),
      submenu("help", {plain("helpUsage"), plain("helpAbout")}),
  };
  return rows;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The toolkit's name of an accelerator's key, or empty when it is none.
std::string key_name(std::string_view key) {
  // A single letter or digit is its own name in lower case, so "O" gives "o" and "8" gives "8".
  // Single punctuation characters fall through to the table.
  if (key.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
  }
  // The left side must be lower case because the lookup uses the folded text: "PageUp" folds to
  // "pageup" and yields "Page_Up". The right side keeps the exact case that is returned.
  static const std::map<std::string, std::string> named = {
      {"comma", "comma"},
      {",", "comma"},
      {"period", "period"},
      {".", "period"},
      {"slash", "slash"},
      {"/", "slash"},
      {"semicolon", "semicolon"},
      {";", "semicolon"},
      {"quote", "apostrophe"},
      {"'", "apostrophe"},
      {"bracketleft", "bracketleft"},
      {"[", "bracketleft"},
      {"bracketright", "bracketright"},
      {"]", "bracketright"},
      {"minus", "minus"},
      {"-", "minus"},
      {"equal", "equal"},
      {"=", "equal"},
      {"backslash", "backslash"},
      {"\\", "backslash"},
      {"backquote", "grave"},
      {"`", "grave"},
      {"plus", "plus"},
      {"+", "plus"},
      {"space", "space"},
      {"tab", "Tab"},
      {"enter", "Return"},
      {"return", "Return"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"del", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
  };
  const std::string folded = lower(key);
  if (auto found = named.find(folded); found != named.end()) return found->second;
  // Function keys F1 to F24. The length check leaves one or two digits, so stoi cannot overflow;
  // "f12" gives "F12", while "f05" is refused for its leading zero and "f25" for its range.
  if (folded.size() >= 2 && folded.size() <= 3 && folded[0] == 'f') {
    const std::string digits = folded.substr(1);
    if (std::all_of(digits.begin(), digits.end(), ::isdigit) && digits[0] != '0') {
      const int number = std::stoi(digits);
      if (number >= 1 && number <= 24) return "F" + digits;
    }
  }
  return {};
}

std::string resolve_label(const MenuInputs& inputs, std::string_view id) {
  // A label from the page wins even when it is empty; after that comes the built-in label, and
  // last the id itself, so a missing translation still leaves a visible text.
  if (auto found = inputs.labels.find(std::string(id)); found != inputs.labels.end())
    return found->second;
  for (const auto& [key, label] : default_menu_labels()) {
    if (key == id) return std::string(label);
  }
  return std::string(id);
}

// Fills `node` from `row`; false with `error` set when an accelerator is unreadable.
bool build_node(const Row& row, const MenuInputs& inputs, MenuNode& node, std::string& error) {
  node.kind = row.kind;
  node.id = std::string(row.id);
  node.edit = row.edit;
  // A separator has an empty id, so it leaves before the label, check mark and accelerator lookups
  // that depend on one.
  if (row.kind == MenuKind::Separator) return true;
  node.label = resolve_label(inputs, row.id);
  // Only check rows can be checked; an id in the set that belongs to another kind of row is
  // ignored.
  node.checked = row.kind == MenuKind::Check && inputs.checked.count(node.id) != 0;
  std::optional<std::string> text;
  if (!row.accelerator.empty()) text = std::string(row.accelerator);
  // The user's entry replaces the default even when it holds no value, which is how a default
  // accelerator is removed. With no entry for "save" the text stays "CmdOrCtrl+S"; with an entry
  // of nullopt, text becomes empty and the item gets no accelerator.
  if (row.overridable) {
    if (auto found = inputs.accelerators.find(node.id); found != inputs.accelerators.end())
      text = found->second;
  }
  if (text) {
    node.accelerator = toolkit_accelerator(*text);
    // The error names both the text and the item's id. Returning false here unwinds through every
    // enclosing submenu up to build_menu.
    if (!node.accelerator) {
      error = "无法识别的快捷键 " + *text + " (" + node.id + ")";
      return false;
    }
  }
  // This submenu is filled from the inputs instead of from row.children. Its entries keep the
  // default kind, Item, take id and label unchanged, and have no accelerators.
  if (row.id == "recent") {
    for (const auto& recent : inputs.recent) {
      MenuNode entry;
      entry.id = recent.id;
      entry.label = recent.label;
      node.children.push_back(std::move(entry));
    }
    // With no recent documents, one disabled entry stands in, so the submenu is never empty.
    if (node.children.empty()) {
      MenuNode empty;
      empty.id = "recentEmpty";
      empty.label = resolve_label(inputs, "recentEmpty");
      empty.enabled = false;
      node.children.push_back(std::move(empty));
    }
    return true;
  }
  for (const Row& child : row.children) {
    // The child is built in place. The reference from back() stays valid during the recursion
    // because the recursive call grows only the child's own list, not this one.
    node.children.emplace_back();
    if (!build_node(child, inputs, node.children.back(), error)) return false;
  }
  return true;
}

}  // namespace

// Holds "recentEmpty" as well, which has no row in shape() because build_node creates that entry
// itself.
const std::vector<std::pair<std::string_view, std::string_view>>& default_menu_labels() {
  static const std::vector<std::pair<std::string_view, std::string_view>> labels = {
      {"file", "文件"},
      {"new", "新建"},
      {"open", "打开…"},
      {"openFolder", "打开文件夹…"},
      {"recent", "最近"},
      {"recentEmpty", "（无最近文件）"},
      {"save", "保存"},
      {"saveAs", "另存为…"},
      {"compareWithDisk", "对比存盘"},
      {"export", "导出"},
      {"exportHtml", "HTML 文件…"},
      {"exportPdf", "PDF 文件…"},
      {"exportDocx", "Word 文档…"},
      {"exportPng", "长图 PNG…"},
      {"print", "打印…"},
      {"close", "关闭标签页"},
      {"settings", "偏好设置…"},
      {"openWith", "加入打开方式"},
      {"edit", "编辑"},
      {"undo", "撤销"},
      {"redo", "重做"},
      {"cut", "剪切"},
      {"copy", "复制"},
      {"paste", "粘贴"},
      {"selectAll", "全选"},
      {"find", "查找"},
      {"findReplace", "查找并替换…"},
      {"globalSearch", "全局搜索…"},
      {"format", "格式"},
      {"formatHeading1", "一级标题"},
      {"formatHeading2", "二级标题"},
      {"formatHeading3", "三级标题"},
      {"formatHeading4", "四级标题"},
      {"formatHeading5", "五级标题"},
      {"formatHeading6", "六级标题"},
      {"formatParagraph", "正文"},
      {"formatBold", "加粗"},
      {"formatItalic", "斜体"},
      {"formatUnderline", "下划线"},
      {"formatStrike", "删除线"},
      {"formatCode", "行内代码"},
      {"formatLink", "链接"},
      {"formatQuote", "块引用"},
      {"formatBulletList", "无序列表"},
      {"formatOrderedList", "有序列表"},
      {"formatTaskList", "任务列表"},
      {"formatCodeBlock", "代码块"},
      {"formatTable", "插入表格"},
      {"formatRule", "分隔线"},
      {"formatClear", "清除格式"},
      {"formatImage", "图片整理"},
      {"imageToAbsolute", "全部绝对路径"},
      {"imageToRelative", "全部相对路径"},
      {"imageToInline", "全部内部数据"},
      {"formatModel", "整理3D模型"},
      {"modelToAbsolute", "全部绝对路径"},
      {"modelToRelative", "全部相对路径"},
      {"modelToInline", "全部内部数据"},
      {"view", "视图"},
      {"sourceMode", "源码模式"},
      {"mixedMode", "混合模式"},
      {"editMode", "编辑模式"},
      {"browseMode", "浏览模式"},
      {"themeSystem", "跟随系统"},
      {"themeParchment", "米黄"},
      {"themeDark", "暗色"},
      {"themeMint", "护眼绿"},
      {"language", "语言"},
      {"langAuto", "自动（跟随系统）"},
      {"langZh", "简体中文"},
      {"langEn", "English"},
      {"help", "帮助"},
      {"helpUsage", "操作说明"},
      {"helpAbout", "关于"},
  };
  return labels;
}

std::optional<std::string> toolkit_accelerator(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // A trailing "+" is the plus key itself ("Ctrl++").
  while (start <= text.size()) {
    // Each pass cuts one part at the next "+". For "Ctrl++" the first pass gives "Ctrl" and moves
    // start to 5; the next "+" is then at start and is the last character, so it becomes the key.
    size_t plus = text.find('+', start);
    if (plus == start && plus + 1 == text.size()) {
      parts.push_back(text.substr(plus));
      break;
    }
    // With no further "+", the part runs to the end and start moves past size(), which ends the
    // loop. "Ctrl+" leaves an empty last part, which key_name then rejects.
    if (plus == std::string_view::npos) plus = text.size();
    parts.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  if (parts.empty()) return std::nullopt;
  std::string out;
  bool primary = false, shift = false, alt = false, super = false;
  // Every part but the last must be a modifier. Flags make repeats harmless and drop the order in
  // which they were typed.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string modifier = lower(parts[i]);
    if (modifier == "cmdorctrl" || modifier == "commandorcontrol" || modifier == "mod" ||
        modifier == "ctrl" || modifier == "control" || modifier == "cmd" || modifier == "command") {
      primary = true;
    } else if (modifier == "shift") {
      shift = true;
    } else if (modifier == "alt" || modifier == "option") {
      alt = true;
    } else if (modifier == "super" || modifier == "meta") {
      super = true;
    } else {
      return std::nullopt;
    }
  }
  const std::string key = key_name(parts.back());
  if (key.empty()) return std::nullopt;
  // Modifiers come out in this fixed order, so "Shift+Ctrl+O" and "Ctrl+Shift+O" both give
  // "<Primary><Shift>o".
  if (primary) out += "<Primary>";
  if (shift) out += "<Shift>";
  if (alt) out += "<Alt>";
  if (super) out += "<Super>";
  return out + key;
}

MenuBuild build_menu(const MenuInputs& inputs) {
  MenuBuild build;
  std::string error;
  for (const Row& row : shape()) {
    build.roots.emplace_back();
    if (!build_node(row, inputs, build.roots.back(), error)) {
      // Drops the finished menus too, so a caller never receives a partial tree next to an error.
      build.roots.clear();
      build.error = error;
      return build;
    }
  }
  return build;
}

}  // namespace zarvel
