/*
 * Tests list_dir, which reads one folder, and search_dir, which collects files from a whole tree
 * within a depth limit and a file limit. SetUp declares the temporary folder, so the tests just
 * build a tree with file(), call list() or scan(), and compare names, order and flags. A listing
 * has folders first and then names without regard to case; a scan holds files alone, by depth and
 * then name, with "truncated" telling whether a limit cut something off.
 */
#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

class DirListing : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
  }

  // Creates the missing folders of the relative path first, so one call can build a whole branch.
  void file(const fs::path& relative, const std::string& bytes = "x") {
    fs::create_directories((dir / relative).parent_path());
    write_bytes(dir / relative, bytes);
  }

  Json list(const fs::path& folder) { return ok("list_dir", {{"path", folder.string()}}); }

  Json scan(const fs::path& folder, bool md_only) {
    return ok("search_dir", {{"path", folder.string()}, {"mdOnly", md_only}});
  }

  // Keeps the order of the reply, so comparisons of names also check the sorting.
  static std::vector<std::string> names(const Json& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry["name"]);
    return out;
  }
};

TEST_F(DirListing, FoldersComeFirstThenNamesIgnoringCase) {
  file("B.md");
  file("a.md");
  fs::create_directories(dir / "Zed");
  const Json entries = list(dir)["entries"];
  // Byte order would put "B.md" before "a.md", as B is 0x42 and a is 0x61.
  EXPECT_EQ(names(entries), (std::vector<std::string>{"Zed", "a.md", "B.md"}));
  EXPECT_EQ(
      entries[0],
      Json({{"name", "Zed"}, {"path", (dir / "Zed").string()}, {"isDir", true}, {"hasMd", false}}));
  EXPECT_EQ(entries[1]["path"], (dir / "a.md").string());
}

TEST_F(DirListing, MarkdownIsTheExtensionAfterTheLastDotThatDoesNotStartTheName) {
  // In ".md" the last dot starts the name, so there is no extension, and "notes.md.bak" counts as
  // bak. README.MD and x.Mkd show that case is ignored.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"README.MD", true},  {"x.markdown", true}, {"x.mdown", true},
      {"x.Mkd", true},      {".md", false},       {"notes.md.bak", false},
      {"notes.txt", false}, {"noext", false},     {"a.b.md", true},
  };
  for (const auto& [name, md] : cases) file(name);
  fs::create_directories(dir / "folder.md");
  for (const auto& entry : list(dir)["entries"]) {
    if (entry["name"] == "folder.md") {
      EXPECT_FALSE(entry["hasMd"]) << "folders never have Markdown";
      continue;
    }
    const auto found = std::find_if(cases.begin(), cases.end(),
                                    [&](const auto& c) { return c.first == entry["name"]; });
    // Has to be an ASSERT: the next line reads through the iterator, which must not be the end.
    ASSERT_NE(found, cases.end()) << entry.dump();
    EXPECT_EQ(entry["hasMd"], found->second) << found->first;
  }
}

TEST_F(DirListing, ToolFoldersAreLeftOutByExactNameButFilesOfThatNameStay) {
  // "Dist" stays while "dist" goes, because case counts here. ".obsidian" shows that a leading dot
  // alone does not hide a folder.
  for (const char* folder : {".git", "node_modules", "target", "dist", "Dist", ".obsidian"}) {
    fs::create_directories(dir / "sub" / folder);
  }
  file("sub/dist.txt");
  file("top/dist");  // a file named like a tool folder
  EXPECT_EQ(names(list(dir / "sub")["entries"]),
            (std::vector<std::string>{".obsidian", "Dist", "dist.txt"}));
  EXPECT_EQ(names(list(dir / "top")["entries"]), (std::vector<std::string>{"dist"}));
}

TEST_F(DirListing, LinksToFoldersAreNotFoldersAndAreNeverEntered) {
  file("real/inside.md");
  fs::create_directories(dir / "root");
  // The link has a Markdown name but leads to a folder, so it must be marked by its name and
  // treated as a file. If the scan entered it, inside.md would appear below.
  fs::create_directory_symlink(dir / "real", dir / "root" / "link.md");
  file("root/own.md");
  const Json entries = list(dir / "root")["entries"];
  EXPECT_EQ(names(entries), (std::vector<std::string>{"link.md", "own.md"}));
  EXPECT_FALSE(entries[0]["isDir"]);
  EXPECT_TRUE(entries[0]["hasMd"]) << "a link's Markdown mark comes from its name";

  const Json files = scan(dir / "root", true)["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["name"], "link.md");
  EXPECT_EQ(files[1]["name"], "own.md");
}

TEST_F(DirListing, FailuresAreErrorRecordsWithThePathAsGiven) {
  file("a.md");
  const std::string missing = (dir / "nope").string();
  EXPECT_EQ(error("list_dir", {{"path", missing}})["code"], "not_found");
  EXPECT_EQ(error("search_dir", {{"path", missing}, {"mdOnly", true}})["code"], "not_found");

  const Json listed_file = error("list_dir", {{"path", (dir / "a.md").string()}});
  EXPECT_EQ(listed_file["code"], "io");
  EXPECT_EQ(listed_file["vars"]["operation"], "readDir");
  // The two commands differ on a path that is a file: list_dir reports io, while search_dir
  // succeeds with an empty list.
  EXPECT_EQ(scan(dir / "a.md", false), Json({{"files", Json::array()}, {"truncated", false}}));

  // A folder outside every declaration.
  std::string other = (fs::temp_directory_path() / "zarvel-other-XXXXXX").string();
  // mkdtemp writes the final name into the string itself. The folder lies outside dir, so TearDown
  // does not remove it and the test has to.
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  const Json refused = error("list_dir", {{"path", other + "/."}});
  EXPECT_EQ(refused["code"], "not_permitted");
  EXPECT_EQ(refused["vars"]["path"], other + "/.");
  EXPECT_EQ(error("search_dir", {{"path", other}, {"mdOnly", false}})["code"], "not_permitted");
  fs::remove_all(other);
}

TEST_F(DirListing, ScanSortsByDepthThenNameAndSkipsToolFolders) {
  file("b.md");
  file("A.md");
  file("notes.txt");
  file("sub/c.md");
  file("sub/a.MD");
  file("node_modules/x.md");
  // Differs in case from the tool folder "target", so it is scanned.
  file("Target/y.md");
  const Json md = scan(dir, true);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& f : md["files"]) got.emplace_back(f["name"], f["depth"]);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"A.md", 1}, {"b.md", 1}, {"a.MD", 2}, {"c.md", 2}, {"y.md", 2}}));
  EXPECT_EQ(md["files"][4]["path"], (dir / "Target" / "y.md").string());
  EXPECT_FALSE(md["truncated"]);
  // The five Markdown files and notes.txt; node_modules is skipped in this mode too.
  EXPECT_EQ(scan(dir, false)["files"].size(), 6u) << "every file without mdOnly";
}

TEST_F(DirListing, ScanReadsNineLevelsAndTellsWhenItCutADeeperOne) {
  fs::path deep;
  // Files directly in the root have depth 1, so the one in folder lN has depth N + 1. The root and
  // l1 to l8 are the nine levels read, which gives eight files, the last at depth 9.
  for (int level = 1; level <= 9; ++level) {
    deep /= "l" + std::to_string(level);
    file(deep / "f.md");
  }
  const Json result = scan(dir, true);
  ASSERT_EQ(result["files"].size(), 8u) << "folders l1 to l8 are read, l9 is not";
  EXPECT_EQ(result["files"].back()["depth"], 9) << "files of the level-8 folder are listed";
  EXPECT_TRUE(result["truncated"]);

  // With l9 gone the limit cuts nothing off, so the same tree counts as complete.
  fs::remove_all(dir / "l1" / "l2" / "l3" / "l4" / "l5" / "l6" / "l7" / "l8" / "l9");
  EXPECT_FALSE(scan(dir, true)["truncated"]);
}

TEST_F(DirListing, ScanStopsAtTwoThousandFiles) {
  for (int i = 0; i < 2001; ++i) file("many/n" + std::to_string(i) + ".md");
  const Json result = scan(dir / "many", true);
  EXPECT_EQ(result["files"].size(), 2000u);
  EXPECT_TRUE(result["truncated"]);

  // Exactly 2000 files remain. Reaching the limit is not truncation; it takes one file more.
  fs::remove(dir / "many" / "n0.md");
  const Json exact = scan(dir / "many", true);
  EXPECT_EQ(exact["files"].size(), 2000u);
  EXPECT_FALSE(exact["truncated"]);
}

TEST_F(DirListing, MarkdownOnlyScanOfAFolderWithOnlyTextIsEmpty) {
  file("only/notes.txt");
  // A file left out by mdOnly does not set "truncated".
  EXPECT_EQ(scan(dir / "only", true), Json({{"files", Json::array()}, {"truncated", false}}));
}

}  // namespace
}  // namespace zarvel::testing
