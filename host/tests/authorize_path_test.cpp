/*
 * Checks which paths the file commands accept once authorize_path has recorded them. AllowedPaths
 * maps a path to a folder flag, and covers() accepts an exact entry or a folder entry somewhere
 * above. The fixture tests go through the dispatcher: they declare a path, call a file command on
 * it or on its neighbours, and look at the error code or the files on disk. Paths are resolved
 * before they are compared, so links and ".." are judged by where they lead. Each fixture test has
 * its own folder and its own states, so declarations do not carry over.
 */
#include <unistd.h>

#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

// Keeps the object's own iteration order, so comparing with a list also checks the order of the
// members.
std::vector<std::string> member_names(const Json& object) {
  std::vector<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
  return names;
}

TEST(AllowedPathsCovers, WalksUpComponentByComponent) {
  AllowedPaths allowed;
  allowed.insert("/docs", true);
  allowed.insert("/docs/notes/a.md", false);
  allowed.insert("/single.md", false);
  allowed.insert("/Case", true);
  struct Case {
    const char* path;
    bool covered;
  };
  const std::vector<Case> cases = {
      {"/docs", true},
      {"/docs/x.md", true},
      {"/docs/notes/deep/er/x.md", true},
      {"/docs/notes/a.md/below", true},  // the file entry does not stop the walk
      {"/docsx/x.md", false},            // components, not text prefixes
      {"/doc", false},
      {"/single.md", true},
      {"/single.md/x", false},  // a file entry covers nothing else
      {"/", false},
      {"/case/x.md", false},  // exact, case-sensitive
      {"/Case/x.md", true},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed.covers(c.path), c.covered) << c.path;

  // The walk has to test "/" itself and not stop one component below it.
  AllowedPaths root;
  root.insert("/", true);
  EXPECT_TRUE(root.covers("/any/where.md"));
}

TEST(AllowedPathsCovers, DeclaringAgainReplacesTheFlag) {
  AllowedPaths allowed;
  allowed.insert("/p", false);
  EXPECT_FALSE(allowed.covers("/p/x"));
  // A second insert overwrites the flag in both directions, so the latest declaration decides,
  // even from folder back to file.
  allowed.insert("/p", true);
  EXPECT_TRUE(allowed.covers("/p/x"));
  allowed.insert("/p", false);
  EXPECT_FALSE(allowed.covers("/p/x"));
}

class AuthorizePath : public HostFixture {
 protected:
  void SetUp() override {
    // The base class creates dir and registers the commands, so it has to run before the tree is
    // built. Nothing is declared here: each test starts with no path permitted.
    HostFixture::SetUp();
    fs::create_directories(dir / "docs/a/b");
    fs::create_directories(dir / "outside");
    write_bytes(dir / "docs/a/b/deep.md", "deep");
    write_bytes(dir / "docs/top.md", "top");
    write_bytes(dir / "docs/sibling.md", "sibling");
    write_bytes(dir / "outside/secret.md", "secret");
  }

  // Folds a read into one word, "ok" or the error code. It suits well-formed calls alone, since
  // the value of a Rejection is a plain string without a code.
  std::string read_code(const fs::path& path) {
    Reply reply = call("fs_read", {{"path", path.string()}});
    return reply.ok() ? "ok" : reply.value["code"].get<std::string>();
  }
};

TEST_F(AuthorizePath, FolderEntryCoversFilesTwoLevelsDown) {
  const Json stat = ok("authorize_path", {{"path", (dir / "docs").string()}});
  EXPECT_EQ(member_names(stat), (std::vector<std::string>{"path", "size", "mtime", "isDir"}));
  EXPECT_EQ(stat["path"], (dir / "docs").string());
  EXPECT_EQ(stat["isDir"], true);
  EXPECT_EQ(ok("fs_read", {{"path", (dir / "docs/a/b/deep.md").string()}})["content"], "deep");
  EXPECT_EQ(read_code(dir / "docs/top.md"), "ok");
  EXPECT_EQ(read_code(dir / "outside/secret.md"), "not_permitted");
}

TEST_F(AuthorizePath, FileEntryCoversThatFileOnly) {
  const Json stat = ok("authorize_path", {{"path", (dir / "docs/top.md").string()}});
  EXPECT_EQ(stat["isDir"], false);
  EXPECT_EQ(stat["size"], 3);
  EXPECT_EQ(read_code(dir / "docs/top.md"), "ok");
  EXPECT_EQ(read_code(dir / "docs/sibling.md"), "not_permitted");
  // A file entry does not reach upwards either: the folder that holds the file stays refused.
  const Json refused = error("fs_stat", {{"path", (dir / "docs").string()}});
  EXPECT_EQ(refused["code"], "not_permitted");
}

TEST_F(AuthorizePath, RefusalNamesThePathAsGiven) {
  authorize(dir / "docs");
  // ".." is resolved before the test, so it cannot climb out of the folder.
  const std::string escaping = (dir / "docs/a/../../outside/secret.md").string();
  // The two ".." undo a and docs, so the path leads to outside/secret.md, which exists. Its
  // spelling still begins with the docs folder, so a comparison of the unresolved text would let
  // it through.
  const Json refused = error("fs_read", {{"path", escaping}});
  EXPECT_EQ(refused["code"], "not_permitted");
  EXPECT_EQ(refused["vars"], Json({{"path", escaping}}));
  // The same spelling inside the folder is fine.
  EXPECT_EQ(read_code(dir / "docs/a/../top.md"), "ok");
}

TEST_F(AuthorizePath, LinkInsideAFolderPointingOutsideIsRefused) {
  // One link is the last component of the path and the other a folder in the middle, as both kinds
  // have to be followed before the entries are consulted.
  fs::create_symlink(dir / "outside/secret.md", dir / "docs/link.md");
  fs::create_directory_symlink(dir / "outside", dir / "docs/linked-folder");
  authorize(dir / "docs");
  for (const fs::path& through : {dir / "docs/link.md", dir / "docs/linked-folder/secret.md"}) {
    EXPECT_EQ(read_code(through), "not_permitted") << through;
    const Json refused =
        error("fs_write", {{"path", through.string()}, {"content", "overwritten"}});
    EXPECT_EQ(refused["code"], "not_permitted");
  }
  // The unchanged bytes show that neither refused write reached the target through its link.
  EXPECT_EQ(read_bytes(dir / "outside/secret.md"), "secret");
}

TEST_F(AuthorizePath, LinkToAFileIsRecordedAsItsTarget) {
  fs::create_symlink(dir / "outside/secret.md", dir / "docs/link.md");
  const Json stat = ok("authorize_path", {{"path", (dir / "docs/link.md").string()}});
  EXPECT_EQ(stat["path"], (dir / "outside/secret.md").string());
  EXPECT_EQ(read_code(dir / "outside/secret.md"), "ok");
  // The entry is for the target, so the folder holding the link gains nothing from it.
  EXPECT_EQ(read_code(dir / "docs/top.md"), "not_permitted");
}

TEST_F(AuthorizePath, NotYetExistingFileDeclaredThenWritten) {
  const fs::path fresh = dir / "docs/new.md";
  // For a missing file the reply describes the existing parent folder, hence isDir is true. The
  // entry recorded is still the file itself, as the refusal of other.md below shows.
  const Json stat = ok("authorize_path", {{"path", fresh.string()}});
  EXPECT_EQ(stat["path"], (dir / "docs").string());
  EXPECT_EQ(stat["isDir"], true);
  EXPECT_FALSE(fs::exists(fresh));

  const Json written = ok("fs_write", {{"path", fresh.string()}, {"content", "hello"}});
  EXPECT_EQ(written["path"], fresh.string());
  EXPECT_EQ(read_bytes(fresh), "hello");
  // The entry is for that file alone.
  EXPECT_EQ(
      error("fs_write", {{"path", (dir / "docs/other.md").string()}, {"content", "x"}})["code"],
      "not_permitted");
  EXPECT_FALSE(fs::exists(dir / "docs/other.md"));
}

TEST_F(AuthorizePath, SpellingsOfAMissingFileGiveTheSameEntry) {
  fs::create_symlink(dir / "docs", dir / "docs-link");
  // Six spellings have to end as one map entry: the trailing slash, "/.", "a/.." and the folder
  // link are all resolved away before the path is recorded.
  const std::vector<std::string> spellings = {
      (dir / "docs/new.md").string(),      (dir / "docs/new.md/").string(),
      (dir / "docs/new.md/.").string(),    (dir / "docs/a/../new.md").string(),
      (dir / "docs-link/new.md").string(), (dir / "docs/./new.md").string(),
  };
  for (const auto& spelling : spellings) {
    EXPECT_EQ(ok("authorize_path", {{"path", spelling}})["path"], (dir / "docs").string())
        << spelling;
  }
  EXPECT_EQ(states.get<AllowedPaths>().snapshot(),
            (std::map<std::string, bool>{{(dir / "docs/new.md").string(), false}}));
}

TEST_F(AuthorizePath, PathDeclaredMissingThenAsAFolderGetsTheFolderFlag) {
  const fs::path later = dir / "later";
  // Nothing exists here yet, so a file entry is recorded. Creating the folder does not touch that
  // entry; it takes the second declaration to replace the flag.
  authorize(later);
  fs::create_directory(later);
  write_bytes(later / "x.md", "x");
  EXPECT_EQ(read_code(later / "x.md"), "not_permitted");
  authorize(later);
  EXPECT_EQ(read_code(later / "x.md"), "ok");
}

TEST_F(AuthorizePath, FileEntryBelowAFolderEntryDoesNotStopTheWalk) {
  const fs::path sub = dir / "docs/sub";
  authorize(sub);  // missing now: a file entry
  fs::create_directory(sub);
  write_bytes(sub / "x.md", "x");
  EXPECT_EQ(read_code(sub / "x.md"), "not_permitted");
  // From sub/x.md the walk first meets sub, a file entry that does not cover it, and has to go on
  // up to docs.
  authorize(dir / "docs");
  EXPECT_EQ(read_code(sub / "x.md"), "ok");
}

TEST_F(AuthorizePath, RelativePathsResolveAgainstTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before the comparisons.
  // ok() reports through EXPECT, which does not leave the test, so a wrong reply still reaches the
  // restoring line.
  const fs::path previous = fs::current_path();
  fs::current_path(dir / "docs");
  const Json stat = ok("authorize_path", {{"path", "top.md"}});
  const Json fresh = ok("authorize_path", {{"path", "fresh.md"}});
  const Json content = ok("fs_read", {{"path", "top.md"}});
  fs::current_path(previous);
  EXPECT_EQ(stat["path"], (dir / "docs/top.md").string());
  EXPECT_EQ(fresh["path"], (dir / "docs").string());
  EXPECT_EQ(content["content"], "top");
}

TEST_F(AuthorizePath, FailuresOfResolvingForWriting) {
  struct Case {
    std::string path;
    Json expected;
  };
  const std::string missing_parent = (dir / "nowhere/deeper/new.md").string();
  const std::string dot_dot = (dir / "nowhere/..").string();
  // Only the last component may be absent: with its parent missing too, resolving fails with
  // ENOENT. A path that is empty or ends in ".." names no file to create, so it is not_a_file.
  const std::vector<Case> cases = {
      {missing_parent,
       {{"code", "io"},
        {"vars",
         {{"operation", "canonicalizeParent"},
          {"detail", "No such file or directory (os error 2)"}}}}},
      {dot_dot, {{"code", "not_a_file"}, {"vars", {{"path", dot_dot}}}}},
      {"", {{"code", "not_a_file"}, {"vars", {{"path", ""}}}}},
      // The system would see only "…/docs"; the path sent is malformed.
      {(dir / "docs").string() + std::string("\0/x.md", 6),
       {{"code", "io"},
        {"vars",
         {{"operation", "canonicalizeParent"}, {"detail", "Invalid argument (os error 22)"}}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_message(error("authorize_path", {{"path", c.path}})), c.expected) << c.path;
  }
  // Nothing was recorded: a later existing file there is still refused.
  EXPECT_EQ(states.get<AllowedPaths>().snapshot().size(), 0u);
}

TEST_F(AuthorizePath, PathWithANulByteIsNeverShortened) {
  authorize(dir / "docs");
  // The NUL follows the name of an existing, permitted file, so a system call given this as a C
  // string would act on docs/top.md. The length 5 keeps the NUL and ".txt" in the string.
  const std::string shortened = (dir / "docs/top.md").string() + std::string("\0.txt", 5);
  for (const char* command : {"fs_read", "fs_stat", "watch_file"}) {
    EXPECT_EQ(error(command, {{"path", shortened}})["code"], "not_found") << command;
  }
  EXPECT_EQ(error("fs_write", {{"path", shortened}, {"content", "x"}})["code"], "io");
  EXPECT_EQ(read_bytes(dir / "docs/top.md"), "top");
}

TEST_F(AuthorizePath, MissingPathIsReportedBeforeAnyAuthorisation) {
  const std::string missing = (dir / "outside/missing.md").string();
  // The outside folder was never declared, so not_permitted here would mean that the order of the
  // two checks had changed.
  for (const char* command : {"fs_read", "fs_stat", "watch_file"}) {
    EXPECT_EQ(without_message(error(command, {{"path", missing}})),
              Json({{"code", "not_found"}, {"vars", {{"path", missing}}}}))
        << command;
  }
}

TEST_F(AuthorizePath, MissingPathArgumentIsRejectedByTheShell) {
  // Malformed arguments give a Rejection whose value is a plain string, not an error record. The
  // fixture's hand-over skips a path that is absent or not a string, so the dispatcher still gets
  // to judge these arguments.
  Reply reply = call("authorize_path", Json::object());
  EXPECT_EQ(reply.kind, Reply::Kind::Rejection);
  EXPECT_EQ(reply.value, "command authorize_path missing required key path");
  reply = call("fs_read", {{"path", 5}});
  EXPECT_EQ(reply.kind, Reply::Kind::Rejection);
  EXPECT_EQ(reply.value,
            "invalid args `path` for command `fs_read`: invalid type: integer `5`, expected a "
            "string");
}

}  // namespace
}  // namespace zarvel::testing
