// The native menu's tree, resolved without a toolkit, and its four commands.

#include <gtest/gtest.h>

#include <functional>

#include "commands/menu/menu_commands.h"
#include "commands/menu/menu_tree.h"
#include "core/events.h"

namespace zarvel {
namespace {

// Searches depth first, a node before its children, and returns null when the id is nowhere in the
// tree. The pointer leads into the given nodes and is valid only as long as they are.
const MenuNode* find(const std::vector<MenuNode>& nodes, const std::string& id) {
  for (const MenuNode& node : nodes) {
    if (node.id == id) return &node;
    if (const MenuNode* below = find(node.children, id)) return below;
  }
  return nullptr;
}

// Throws for an unknown id, so a test fails with the id's name instead of dereferencing null. The
// reference points into build, which therefore has to outlive it; do not keep the result of a call
// on a temporary.
const MenuNode& node(const MenuBuild& build, const std::string& id) {
  const MenuNode* found = find(build.roots, id);
  if (!found) throw std::runtime_error("no menu item " + id);
  return *found;
}

// Lists a parent before its children and siblings in order, so expected lists follow the menu from
// top to bottom.
std::vector<std::string> checked_ids(const std::vector<MenuNode>& nodes) {
  std::vector<std::string> out;
  for (const MenuNode& item : nodes) {
    if (item.checked) out.push_back(item.id);
    for (const auto& id : checked_ids(item.children)) out.push_back(id);
  }
  return out;
}

TEST(MenuTree, DefaultsGiveChineseLabelsTheDefaultAcceleratorsAndAnEmptyRecentSubmenu) {
  const MenuBuild build = build_menu({});
  ASSERT_FALSE(build.error);
  std::vector<std::string> roots;
  for (const auto& root : build.roots) roots.push_back(root.label);
  EXPECT_EQ(roots, (std::vector<std::string>{"文件", "编辑", "格式", "视图", "语言", "帮助"}));
  EXPECT_EQ(default_menu_labels().size(), 74u);
  EXPECT_EQ(node(build, "save").accelerator, "<Primary>s");
  EXPECT_EQ(node(build, "openFolder").accelerator, "<Primary><Shift>o");
  EXPECT_EQ(node(build, "settings").accelerator, "<Primary>comma");
  EXPECT_EQ(node(build, "formatHeading3").accelerator, "<Primary>3");
  EXPECT_FALSE(node(build, "formatRule").accelerator);
  EXPECT_FALSE(node(build, "themeDark").accelerator);
  EXPECT_EQ(node(build, "undo").edit, NativeEdit::Undo);

  const MenuNode& recent = node(build, "recent");
  // With no recent files the submenu still holds one disabled placeholder, so it never opens
  // empty.
  ASSERT_EQ(recent.children.size(), 1u);
  EXPECT_EQ(recent.children[0].id, "recentEmpty");
  EXPECT_EQ(recent.children[0].label, "（无最近文件）");
  EXPECT_FALSE(recent.children[0].enabled);
  // Every id of the tree has a built-in label.
  std::function<void(const std::vector<MenuNode>&)> every = [&](const auto& nodes) {
    for (const MenuNode& item : nodes) {
      if (item.kind != MenuKind::Separator) EXPECT_NE(item.label, item.id) << item.id;
      every(item.children);
    }
  };
  every(build.roots);
}

TEST(MenuTree, ALabelMapReplacesOnlyTheLabelsItHolds) {
  MenuInputs inputs;
  // The placeholder in the recent submenu takes its text from the same map as the other items,
  // while ids absent from the map keep their built-in label.
  inputs.labels = {{"file", "File"}, {"recentEmpty", "(none)"}};
  const MenuBuild build = build_menu(inputs);
  EXPECT_EQ(build.roots[0].label, "File");
  EXPECT_EQ(build.roots[1].label, "编辑");
  EXPECT_EQ(node(build, "recentEmpty").label, "(none)");
}

TEST(MenuTree, CheckMarksAreExactlyTheCheckedCheckItems) {
  MenuInputs inputs;
  // "save" exists but is not a check item and "nothing" is no item at all; both are ignored
  // without an error. The result comes in tree order, with themeDark before langEn, although the
  // set itself sorts them the other way round.
  inputs.checked = {"editMode", "langEn", "themeDark", "save", "nothing"};
  EXPECT_EQ(checked_ids(build_menu(inputs).roots),
            (std::vector<std::string>{"editMode", "themeDark", "langEn"}));
  // The check marks depend only on the current inputs, so nothing remains from the earlier build.
  inputs.checked = {"sourceMode"};
  EXPECT_EQ(checked_ids(build_menu(inputs).roots), (std::vector<std::string>{"sourceMode"}));
}

TEST(MenuTree, UserAcceleratorsOverrideRemoveOrLeaveDefaultsAndApplyOnlyWhereAllowed) {
  MenuInputs inputs;
  // Five outcomes in one map: null removes the default of save, open gets a new one, formatRule
  // gains one it lacked, themeDark may not have one, and the unknown id is skipped without an
  // error.
  inputs.accelerators = {{"save", std::nullopt},
                         {"open", "Mod+Shift+Y"},
                         {"formatRule", "CmdOrCtrl+Alt+H"},
                         {"themeDark", "CmdOrCtrl+J"},
                         {"noSuchItem", "CmdOrCtrl+L"}};
  const MenuBuild build = build_menu(inputs);
  ASSERT_FALSE(build.error);
  EXPECT_FALSE(node(build, "save").accelerator);
  EXPECT_EQ(node(build, "open").accelerator, "<Primary><Shift>y");
  EXPECT_EQ(node(build, "formatRule").accelerator, "<Primary><Alt>h");
  EXPECT_FALSE(node(build, "themeDark").accelerator);
  // An item that the map does not mention keeps its default.
  EXPECT_EQ(node(build, "new").accelerator, "<Primary>n");

  // One unreadable accelerator fails the whole build: the error is set and no roots are returned,
  // so callers never get half a menu.
  inputs.accelerators = {{"save", "CmdOrCtrl+Nonsense"}};
  const MenuBuild failed = build_menu(inputs);
  ASSERT_TRUE(failed.error);
  EXPECT_TRUE(failed.roots.empty());
}

TEST(MenuTree, RecentItemsKeepTheirOrderIdsAndLabels) {
  MenuInputs inputs;
  // Ids holding a slash, a space or an accented letter must come through unchanged, and the order
  // given is the order shown, without sorting.
  inputs.recent = {{"recent:/b.md", "b.md — /"}, {"recent:/a b/é.md", "é.md"}};
  const MenuBuild build = build_menu(inputs);
  const MenuNode& recent = node(build, "recent");
  ASSERT_EQ(recent.children.size(), 2u);
  EXPECT_EQ(recent.children[0].id, "recent:/b.md");
  EXPECT_EQ(recent.children[1].label, "é.md");
  EXPECT_TRUE(recent.children[1].enabled);
  EXPECT_FALSE(recent.children[1].accelerator);
}

TEST(MenuTree, AcceleratorTextsTranslateToTheToolkitForm) {
  // Modifier names ignore case and are written as Primary, Shift, Alt whatever their order in the
  // text, so "shift+cmdorctrl+q" gives "<Primary><Shift>q". Letters become lower case and signs
  // become key names. A final plus after a separator is the key itself, as in "Ctrl++", whereas
  // "Mod+" has no key and is refused, as are unknown modifiers and the function keys F0 and F25.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"CmdOrCtrl+S", "<Primary>s"},
      {"Mod+Shift+Alt+K", "<Primary><Shift><Alt>k"},
      {"Ctrl+Comma", "<Primary>comma"},
      {"Control+,", "<Primary>comma"},
      {"CommandOrControl+Shift+8", "<Primary><Shift>8"},
      {"Mod+;", "<Primary>semicolon"},
      {"Mod+`", "<Primary>grave"},
      {"Mod+[", "<Primary>bracketleft"},
      {"Mod+F11", "<Primary>F11"},
      {"Alt+Enter", "<Alt>Return"},
      {"Ctrl++", "<Primary>plus"},
      {"Mod+PageDown", "<Primary>Page_Down"},
      {"shift+cmdorctrl+q", "<Primary><Shift>q"},
      {"F5", "F5"},
      {"Mod+F25", std::nullopt},
      {"Mod+F0", std::nullopt},
      {"Hyper+S", std::nullopt},
      {"Mod+", std::nullopt},
      {"", std::nullopt},
      {"Mod+Shift", std::nullopt},
      {"Mod+ß", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(toolkit_accelerator(text), expected) << text;
}

// Counts the rebuilds the commands ask for and can refuse them.
class RecordingRebuilder : public MenuRebuilder {
 public:
  // Counts the request before answering, so a refused one is counted as well.
  bool request_rebuild() override {
    ++requests;
    return accept;
  }
  int requests = 0;
  bool accept = true;
};

// The context needs a sink, but these tests look at no events, so they are dropped.
class NullSink : public EventSink {
 public:
  void emit(const std::string&, Json) override {}
};

class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    register_states(states);
    register_menu_commands(dispatcher, context);
  }
  StateRegistry states;
  NullSink sink;
  RecordingRebuilder rebuilder;
  // Has to stay below states, sink and rebuilder: members are initialised in declaration order,
  // and this one is built from the other three.
  HostContext context{states, sink, real_clock(), &rebuilder};
  Dispatcher dispatcher;
};

TEST_F(MenuCommands, EachCommandReplacesItsStateWholeAndQueuesARebuild) {
  EXPECT_TRUE(dispatcher.call("set_menu_labels", {{"labels", {{"file", "File"}}}}).ok());
  // The JSON library turns a braced list into an object only if each element is a pair starting
  // with a string. Two plain strings therefore stay an array, while the enclosing pair becomes an
  // object.
  EXPECT_TRUE(dispatcher.call("set_menu_checked", {{"checked", {"editMode", "langEn"}}}).ok());
  // The second call must drop editMode and langEn, not merge with them.
  EXPECT_TRUE(dispatcher.call("set_menu_checked", {{"checked", {"sourceMode"}}}).ok());
  EXPECT_TRUE(
      dispatcher.call("set_menu_recent", {{"items", {{{"id", "recent:/a.md"}, {"label", "a.md"}}}}})
          .ok());
  Reply accelerators = dispatcher.call("set_menu_accelerators",
                                       {{"accelerators", {{"save", nullptr}, {"open", "Mod+P"}}}});
  EXPECT_TRUE(accelerators.ok());
  EXPECT_EQ(accelerators.value, Json(nullptr));
  // One request for each call so far: labels, checked twice, recent and accelerators. None are
  // merged, even though checked was replaced straight away.
  EXPECT_EQ(rebuilder.requests, 5);

  const MenuInputs inputs = current_menu_inputs(states);
  EXPECT_EQ(inputs.labels, (std::map<std::string, std::string>{{"file", "File"}}));
  EXPECT_EQ(inputs.checked, (std::set<std::string>{"sourceMode"}));
  ASSERT_EQ(inputs.recent.size(), 1u);
  EXPECT_EQ(inputs.recent[0].id, "recent:/a.md");
  // A null is stored as an entry without a value, which removes the default. It differs from a
  // missing entry, which would leave the default in place.
  EXPECT_EQ(inputs.accelerators.at("save"), std::nullopt);
  EXPECT_EQ(inputs.accelerators.at("open"), "Mod+P");

  // Replacing with an empty object is how all user accelerators are cleared.
  EXPECT_TRUE(dispatcher.call("set_menu_accelerators", {{"accelerators", Json::object()}}).ok());
  EXPECT_TRUE(current_menu_inputs(states).accelerators.empty());
}

TEST_F(MenuCommands, MalformedArgumentsAreRejectedAndLeaveTheStateAlone) {
  // Gives the state a known value and makes the single rebuild request that the final count allows
  // for.
  dispatcher.call("set_menu_checked", {{"checked", {"editMode"}}});
  // Covers wrong value types, a missing key, a string instead of a list, a list instead of an
  // object, and a recent item without its label. False is refused for an accelerator, where only a
  // string or null will do.
  const std::vector<std::pair<std::string, Json>> bad = {
      {"set_menu_labels", {{"labels", {{"file", 3}}}}},
      {"set_menu_labels", Json::object()},
      {"set_menu_checked", {{"checked", "editMode"}}},
      {"set_menu_checked", {{"checked", {1}}}},
      {"set_menu_recent", {{"items", {{{"id", "recent:/a"}}}}}},
      {"set_menu_recent", {{"items", {"recent:/a"}}}},
      {"set_menu_accelerators", {{"accelerators", {{"save", false}}}}},
      {"set_menu_accelerators", {{"accelerators", {"Mod+S"}}}},
  };
  for (const auto& [name, args] : bad) {
    EXPECT_EQ(dispatcher.call(name, args).kind, Reply::Kind::Rejection)
        << name << " " << args.dump();
  }
  EXPECT_EQ(current_menu_inputs(states).checked, (std::set<std::string>{"editMode"}));
  // Still the one request from the valid call: a rejected command must not queue a rebuild.
  EXPECT_EQ(rebuilder.requests, 1);
}

TEST_F(MenuCommands, AHandOverThatCannotBeQueuedFailsWithPlainText) {
  // The menu cannot be rebuilt if the request is refused, so the command has to report that to its
  // caller instead of succeeding quietly.
  rebuilder.accept = false;
  Reply reply = dispatcher.call("set_menu_checked", {{"checked", Json::array()}});
  EXPECT_EQ(reply.kind, Reply::Kind::Rejection);
  EXPECT_TRUE(reply.value.is_string());
}

}  // namespace
}  // namespace zarvel
