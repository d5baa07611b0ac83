// The recent-files list against a real configuration folder.

#include <sys/stat.h>

#include "commands/recent/recent_commands.h"
#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

// Runs the recent-file commands on a temporary folder with a clock the test controls. The
// environment's callbacks read the fixture's members at call time, so a test can redirect or
// remove the configuration folder after set-up.
class RecentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarvel-recent-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so pattern holds the real folder
    // name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Resolving links here makes the expected paths equal to the resolved ones the list stores,
    // even when the temporary folder is reached through a link.
    dir = fs::canonical(pattern);
    // The folder is named but not created, so the first push has to create it.
    config = dir / "config" / "zarvel";
    register_states(states);
    RecentEnvironment environment;
    environment.folder = [this]() -> std::optional<std::string> {
      if (no_folder) return std::nullopt;
      return config.string();
    };
    // Each reading advances the clock by one from 1000, so the first push is stamped 1001 and
    // times differ between pushes.
    environment.now_millis = [this] { return ++clock; };
    register_recent_commands(dispatcher, context, environment);
  }

  void TearDown() override {
    // The overload taking an error code keeps a failed clean-up from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  Reply call(const std::string& name, Json args = Json::object()) {
    return dispatcher.call(name, args);
  }

  // The paths of the answered items, in order.
  std::vector<std::string> paths(const Reply& reply) {
    EXPECT_TRUE(reply.ok()) << reply.value.dump();
    std::vector<std::string> out;
    for (const auto& item : reply.value["items"]) out.push_back(item["path"].get<std::string>());
    return out;
  }

  // Reads the file on disk, not the list in memory, so a test can compare the two. It needs a file
  // that has already been written.
  Json stored() { return Json::parse(read_bytes(config / "recent-files.json")); }

  fs::path file(const std::string& name) {
    const fs::path path = dir / name;
    write_bytes(path, "# " + name);
    return path;
  }

  fs::path dir, config;
  bool no_folder = false;
  int64_t clock = 1000;
  RecordingSink sink;
  StateRegistry states;
  HostContext context{states, sink};
  Dispatcher dispatcher;
};

TEST_F(RecentTest, FirstPushCreatesTheFolderAndAnswersWithTheEntryAndItsValidity) {
  const fs::path note = file("a.md");
  // The nanoseconds are cut down to milliseconds: 1700000000 s and 123456789 ns give
  // 1700000000123.
  set_mtime(note, 1700000000, 123456789);
  Reply reply = call("recent_push", {{"path", note.string()}});
  ASSERT_TRUE(reply.ok()) << reply.value.dump();
  EXPECT_EQ(reply.value.dump(),
            Json::parse(R"({"items":[{"path":")" + note.string() +
                        R"(","mtime":1700000000123,"openedAt":1001,"valid":true}]})")
                .dump());
  // The file holds the entry without `valid`, compactly, with no final newline.
  EXPECT_EQ(read_bytes(config / "recent-files.json"),
            R"([{"path":")" + note.string() + R"(","mtime":1700000000123,"openedAt":1001}])");
}

// The third push finds a's entry and moves it ahead of b. Its time becomes 1003, the third clock
// reading, which also shows that a push reads the clock once.
TEST_F(RecentTest, PushingAgainMovesTheOneEntryFirstWithTheLaterTime) {
  const fs::path a = file("a.md"), b = file("b.md");
  call("recent_push", {{"path", a.string()}});
  call("recent_push", {{"path", b.string()}});
  Reply reply = call("recent_push", {{"path", a.string()}});
  EXPECT_EQ(paths(reply), (std::vector<std::string>{a.string(), b.string()}));
  EXPECT_EQ(reply.value["items"][0]["openedAt"], 1003);
}

// An existing file is identified by its resolved path, so a dotted spelling and a link both lead
// to a.md. A path that does not exist cannot be resolved and is compared as text, so its two
// spellings make two entries, three in total with a.md.
TEST_F(RecentTest, SpellingsOfOneExistingFileAreOneEntryButMissingPathsCompareExactly) {
  const fs::path a = file("a.md");
  fs::create_symlink(a, dir / "link.md");
  call("recent_push", {{"path", (dir / "." / "a.md").string()}});
  Reply reply = call("recent_push", {{"path", (dir / "link.md").string()}});
  EXPECT_EQ(paths(reply), (std::vector<std::string>{a.string()}));

  const std::string missing = (dir / "gone" / "x.md").string();
  call("recent_push", {{"path", missing}});
  reply = call("recent_push", {{"path", (dir / "gone" / "." / "x.md").string()}});
  ASSERT_EQ(paths(reply).size(), 3u);
  // With no file to examine, the modification time is stored as 0 and the entry is reported as not
  // valid.
  EXPECT_EQ(reply.value["items"][0]["mtime"], 0);
  EXPECT_EQ(reply.value["items"][0]["valid"], false);
}

// Files 0 to 20 are pushed against a limit of 20. The newest, 20.md, is first, 1.md is last, and
// 0.md has fallen off.
TEST_F(RecentTest, TheTwentyFirstPushDropsTheOldest) {
  for (int i = 0; i < 21; ++i)
    call("recent_push", {{"path", file(std::to_string(i) + ".md").string()}});
  const Json list = stored();
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0]["path"], (dir / "20.md").string());
  EXPECT_EQ(list[19]["path"], (dir / "1.md").string());
}

// Validity is worked out when the list is answered and does not remove entries, so a vanished file
// stays visible until the user removes it.
TEST_F(RecentTest, ADeletedFileStaysUntilRemovedAndRemoveAlwaysRewrites) {
  const fs::path a = file("a.md"), b = file("b.md");
  call("recent_push", {{"path", a.string()}});
  call("recent_push", {{"path", b.string()}});
  fs::remove(a);
  Reply listed = call("recent_list");
  ASSERT_EQ(paths(listed).size(), 2u);
  EXPECT_EQ(listed.value["items"][1]["valid"], false);

  // Deleting the stored file shows that the next remove writes the list from memory, and does not
  // skip the write when its path matches nothing.
  fs::remove(config / "recent-files.json");
  Reply removed = call("recent_remove", {{"path", (dir / "nothing.md").string()}});
  EXPECT_EQ(paths(removed).size(), 2u);
  EXPECT_EQ(stored().size(), 2u);  // written again although nothing matched
  EXPECT_EQ(paths(call("recent_remove", {{"path", b.string()}})),
            (std::vector<std::string>{a.string()}));
}

// The rows cover text that is not JSON, a top level that is not an array, a lacking member, a path
// of the wrong type, a fractional time and an element that is not an object. None of them is an
// error to the caller.
TEST_F(RecentTest, ADamagedFileReadsAsEmptyAndTheNextPushReplacesIt) {
  const std::vector<std::string> damaged = {"not json",
                                            "{}",
                                            R"([{"path":"/a","mtime":1}])",
                                            R"([{"path":3,"mtime":1,"openedAt":2}])",
                                            R"([{"path":"/a","mtime":1.5,"openedAt":2}])",
                                            R"([1])"};
  for (const auto& bytes : damaged) {
    // The list is kept in the registry after its first reading, so each row needs new states and a
    // new dispatcher to make the file be read again.
    StateRegistry fresh;
    register_states(fresh);
    HostContext fresh_context{fresh, sink};
    Dispatcher fresh_dispatcher;
    RecentEnvironment environment;
    environment.folder = [this]() -> std::optional<std::string> { return config.string(); };
    environment.now_millis = [] { return int64_t{5}; };
    register_recent_commands(fresh_dispatcher, fresh_context, environment);
    fs::create_directories(config);
    write_bytes(config / "recent-files.json", bytes);
    Reply listed = fresh_dispatcher.call("recent_list", Json::object());
    ASSERT_TRUE(listed.ok()) << bytes;
    EXPECT_TRUE(listed.value["items"].empty()) << bytes;
    const fs::path a = file("a.md");
    fresh_dispatcher.call("recent_push", {{"path", a.string()}});
    // One stored entry means that nothing of the damaged content was carried over.
    EXPECT_EQ(stored().size(), 1u) << bytes;
  }
}

// The unknown member pinned does not spoil the entry, unlike a lacking or mistyped one.
TEST_F(RecentTest, ExtraMembersAreIgnoredAndTheListIsReadOnce) {
  fs::create_directories(config);
  write_bytes(config / "recent-files.json",
              R"([{"path":"/x.md","mtime":7,"openedAt":9,"pinned":true}])");
  Reply first = call("recent_list");
  EXPECT_EQ(paths(first), (std::vector<std::string>{"/x.md"}));
  EXPECT_EQ(first.value["items"][0]["mtime"], 7);
  // Later outside changes are not seen by this process.
  write_bytes(config / "recent-files.json", "[]");
  EXPECT_EQ(paths(call("recent_list")), (std::vector<std::string>{"/x.md"}));
}

TEST_F(RecentTest, FailuresNameTheirOperationAndLeaveTheListAsItWas) {
  const fs::path a = file("a.md");
  call("recent_push", {{"path", a.string()}});

  // A folder in the way of the temporary file: the push fails and the list
  // is unchanged, in memory and on disk.
  const fs::path blocker = config / (".recent-files.json." + std::to_string(::getpid()) + ".tmp");
  // The temporary name contains the process id, which the test shares with the host code. A folder
  // with content at that path cannot be opened for writing as a file.
  fs::create_directories(blocker / "inside");
  Reply failed = call("recent_push", {{"path", file("b.md").string()}});
  ASSERT_EQ(failed.kind, Reply::Kind::Error);
  EXPECT_EQ(failed.value["vars"]["operation"], "writeRecent");
  // The list in memory must not already contain b.md, or it would differ from the file after the
  // failed write.
  EXPECT_EQ(paths(call("recent_list")), (std::vector<std::string>{a.string()}));
  EXPECT_EQ(stored().size(), 1u);
  fs::remove_all(blocker);

  // A file where the folder should be.
  config = dir / "plain-file";
  write_bytes(config, "x");
  StateRegistry fresh;
  register_states(fresh);
  HostContext fresh_context{fresh, sink};
  Dispatcher fresh_dispatcher;
  RecentEnvironment environment;
  // The parent of this folder is a plain file, so creating the folder fails before anything is
  // written.
  environment.folder = [this]() -> std::optional<std::string> {
    return (config / "zarvel").string();
  };
  register_recent_commands(fresh_dispatcher, fresh_context, environment);
  Reply created = fresh_dispatcher.call("recent_push", {{"path", a.string()}});
  ASSERT_EQ(created.kind, Reply::Kind::Error);
  EXPECT_EQ(created.value["vars"]["operation"], "createConfigDir");

  // The first dispatcher already has its list in memory, yet listing fails: the folder is resolved
  // on this call too, ahead of the kept list.
  no_folder = true;
  Reply unresolved = call("recent_list");
  ASSERT_EQ(unresolved.kind, Reply::Kind::Error);
  EXPECT_EQ(unresolved.value["vars"]["operation"], "resolveConfigDir");
}

// The folder is compared as a whole, so a leftover of the write under whatever name would fail the
// test.
TEST_F(RecentTest, AWriteLeavesNoTemporaryFileBehind) {
  call("recent_push", {{"path", file("a.md").string()}});
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(config)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"recent-files.json"}));
}

TEST(RecentConfigFolder, FollowsTheXdgVariableThenHome) {
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate the text that getenv points
  // to. Afterwards the pointers serve only to tell whether a variable had been set.
  const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(config_folder(), std::optional<std::string>("/cfg/zarvel"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(config_folder(), std::optional<std::string>("/home/u/.config/zarvel"));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(config_folder(), std::nullopt);
  // Both variables are unset at this point, so one that was absent at the start needs no
  // restoring.
  if (saved_xdg) ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace zarvel::testing
