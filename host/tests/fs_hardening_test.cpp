// Declarations the page may make, the read size limit, long and non-UTF-8
// file names, opening without following swapped-in links or blocking on a
// FIFO, and what replacing a file keeps. All on real files.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "commands/fs/atomic_write.h"
#include "commands/fs/file_read.h"
#include "commands/fs/folder_fd.h"
#include "core/utf8.h"
#include "fs_fixture.h"
#include "lib/startup.h"

namespace zarvel::testing {
namespace {

// Declarations straight through the dispatcher, with nothing handed over
// unless the test hands it.
class Declarations : public HostFixture {
 protected:
  std::string declare(const fs::path& path) {
    Reply reply = dispatcher.call("authorize_path", {{"path", path.string()}});
    return reply.ok() ? "ok" : reply.value["code"].get<std::string>();
  }
  void hand(const fs::path& path) { states.get<AllowedPaths>().hand(fs::weakly_canonical(path)); }
};

TEST_F(Declarations, OnlyWhatFollowsFromWhatTheHostHandedOverIsAccepted) {
  fs::create_directories(dir / "docs" / "sub");
  fs::create_directories(dir / "folder.md");
  write_bytes(dir / "notes.md", "# notes");
  write_bytes(dir / ".bashrc", "export A=1");
  write_bytes(dir / "run.sh", "#!/bin/sh");
  write_bytes(dir / "docs" / "opened.md", "# opened");
  write_bytes(dir / "docs" / "picture.png", "png");

  struct Case {
    fs::path path;
    const char* before;  // nothing handed yet
    const char* after;   // docs/opened.md handed, as a dialog answer or start file is
  };
  const Case cases[] = {
      {"/", "not_permitted", "not_permitted"},
      {dir, "not_permitted", "not_permitted"},
      {dir / "docs", "not_permitted", "ok"},                // the folder of a handed file
      {dir / "docs" / "sub", "not_permitted", "ok"},        // covered once docs is declared
      {dir / "notes.md", "ok", "ok"},                       // a linked document
      {dir / "fresh.markdown", "ok", "ok"},                 // a document not written yet
      {dir / ".bashrc", "not_permitted", "not_permitted"},  // runs when a shell starts
      {dir / "run.sh", "not_permitted", "not_permitted"},
      {dir / "folder.md", "not_permitted", "not_permitted"},  // a folder, whatever its name
      {dir / "docs" / "picture.png", "not_permitted", "ok"},  // covered by docs
  };
  for (const Case& c : cases) EXPECT_EQ(declare(c.path), c.before) << c.path;
  hand(dir / "docs" / "opened.md");
  for (const Case& c : cases) EXPECT_EQ(declare(c.path), c.after) << c.path;
}

TEST_F(Declarations, AHandedFolderAndTheStartFileAreHandedOver) {
  fs::create_directories(dir / "workspace" / "inner");
  fs::create_directories(dir / "start");
  write_bytes(dir / "start" / "note.md", "# start");
  EXPECT_EQ(declare(dir / "workspace"), "not_permitted");
  hand(dir / "workspace");
  EXPECT_EQ(declare(dir / "workspace"), "ok");
  write_bytes(dir / "workspace" / "inner" / "deep.md", "deep");
  EXPECT_TRUE(
      dispatcher.call("fs_read", {{"path", (dir / "workspace/inner/deep.md").string()}}).ok());
  // A handed folder does not open its parent.
  EXPECT_EQ(declare(dir), "not_permitted");

  // The start file reaches the page through take_pending_open; its folder
  // may then be declared as the workspace.
  EXPECT_EQ(declare(dir / "start"), "not_permitted");
  store_start_argument(states.get<PendingOpen>(), {"zarvel", (dir / "start" / "note.md").string()});
  EXPECT_EQ(dispatcher.call("take_pending_open").value, (dir / "start" / "note.md").string());
  EXPECT_EQ(declare(dir / "start"), "ok");
}

class ReadLimit : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
  }
};

TEST_F(ReadLimit, AFileAboveTheLimitIsTooLargeAndIsNotRead) {
  // Above the editor's 100 MB open limit, so every file it opens can be read.
  EXPECT_GT(kTextReadLimit, 100u * 1000 * 1000);
  const fs::path huge = dir / "huge.md";
  write_bytes(huge, "");
  fs::resize_file(huge, kTextReadLimit + 1);  // sparse: takes no room on disk
  const std::string size = std::to_string(kTextReadLimit + 1);
  const std::string limit = std::to_string(kTextReadLimit);
  EXPECT_EQ(
      error("fs_read", {{"path", huge.string()}}),
      Json({{"code", "too_large"},
            {"message", "文件过大（" + size + " 字节，上限 " + limit + " 字节）: " + huge.string()},
            {"vars", {{"path", huge.string()}, {"size", size}, {"limit", limit}}}}));
}

TEST_F(ReadLimit, TheLimitItselfIsStillRead) {
  const fs::path file = dir / "ten.md";
  write_bytes(file, "0123456789");
  auto& allowed = states.get<AllowedPaths>();
  EXPECT_EQ(reply_from(read_text_file(allowed, file.string(), 10)).value["content"], "0123456789");
  EXPECT_EQ(reply_from(read_text_file(allowed, file.string(), 9)).value["code"], "too_large");
}

class LongNames : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
  }
  static std::string repeat(const std::string& unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
  }
};

TEST_F(LongNames, EveryNameThatCanBeOpenedCanBeSaved) {
  const std::string names[] = {
      repeat("长", 80) + ".md",   // 243 bytes: the pattern would be too long
      repeat("字", 84) + ".md",   // 255 bytes, the longest name there is
      repeat("a", 251) + ".md",   // ASCII, 254 bytes
      repeat("é", 120) + "x.md",  // a cut would fall inside a character
      "short.md",
  };
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 255u);
    const fs::path target = dir / name;
    write_bytes(target, "before");
    const Reply reply = call("fs_write", {{"path", target.string()}, {"content", "after"}});
    EXPECT_TRUE(reply.ok()) << name.size() << " bytes: " << reply.value.dump();
    EXPECT_EQ(read_bytes(target), "after");
    const std::string temp = document_temp_name(name);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(is_valid_utf8(temp)) << temp;
  }
  EXPECT_TRUE(temp_leftovers(dir).empty());
}

TEST_F(LongNames, ShortenedTempNamesOfNamesSharingAPrefixDiffer) {
  const std::string a = repeat("长", 80) + "甲.md";
  const std::string b = repeat("长", 80) + "乙.md";
  EXPECT_NE(document_temp_name(a), document_temp_name(b));
  EXPECT_EQ(document_temp_name("notes.md"),
            ".notes.md." + std::to_string(::getpid()) + ".mdwriter.tmp");
}

TEST(NonUtf8Names, AStartOrSecondLaunchFileWhoseNameIsNotUtf8IsRefusedNotMangled) {
  const fs::path folder =
      fs::temp_directory_path() / ("zarvel-names-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string latin1 = (folder / "caf\xe9.md").string();
  write_bytes(latin1, "# café");
  PendingOpen pending;
  store_start_argument(pending, {"zarvel", latin1});
  EXPECT_EQ(pending.take(), std::nullopt);

  struct Sink : EventSink {
    int events = 0;
    void emit(const std::string&, Json) override { ++events; }
  } sink;
  EXPECT_EQ(accept_hand_over(pending, sink, {"zarvel", latin1}, "/"), std::nullopt);
  EXPECT_EQ(sink.events, 0);
  EXPECT_EQ(pending.take(), std::nullopt);
  // The same file under a UTF-8 name is handed over as it is.
  const std::string utf8 = (folder / "café.md").string();
  write_bytes(utf8, "# café");
  store_start_argument(pending, {"zarvel", utf8});
  EXPECT_EQ(pending.take(), utf8);
  EXPECT_EQ(escaped_name("caf\xe9.md"), "caf\\xe9.md");
  fs::remove_all(folder);
}

class NoLinksOnTheWay : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
  }
};

TEST_F(NoLinksOnTheWay, AFolderSwappedForALinkAfterTheCheckIsNotEntered) {
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "elsewhere");
  write_bytes(dir / "real" / "a.md", "mine");
  write_bytes(dir / "elsewhere" / "a.md", "someone else's");
  const std::string checked = (dir / "real" / "a.md").string();
  // Resolved and checked; then the folder is swapped for a link.
  fs::rename(dir / "real", dir / "real.old");
  fs::create_directory_symlink(dir / "elsewhere", dir / "real");

  int error = 0;
  EXPECT_FALSE(open_entry_no_links(checked, O_RDONLY, error));
  EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << std::strerror(error);
  EXPECT_FALSE(open_folder_no_links((dir / "real").string(), error));
  // And a link in place of the file itself.
  fs::remove(dir / "real");
  fs::rename(dir / "real.old", dir / "real");
  fs::rename(dir / "real" / "a.md", dir / "real" / "a.old");
  fs::create_symlink(dir / "elsewhere" / "a.md", dir / "real" / "a.md");
  EXPECT_FALSE(open_entry_no_links(checked, O_RDONLY, error));
  EXPECT_EQ(error, ELOOP);
}

TEST_F(NoLinksOnTheWay, AFifoNeverBlocksTheRead) {
  const fs::path fifo = dir / "pipe.md";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // In a child, so that a blocking open would be killed rather than hang the suite.
  const Json seen = in_child([&]() -> Json {
    int error = 0;
    UniqueFd fd = open_entry_no_links(fifo.string(), O_RDONLY, error);
    Json out = {{"opened", static_cast<bool>(fd)}};
    out["read"] = call("fs_read", {{"path", fifo.string()}}).value;
    return out;
  });
  EXPECT_EQ(seen["opened"], true);
  EXPECT_EQ(seen["read"]["code"], "not_a_file");
}

class Replacing : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
    doc = dir / "notes.md";
    write_bytes(doc, "original\n");
  }
  void save() {
    const Reply reply = call("fs_write", {{"path", doc.string()}, {"content", "saved\n"}});
    ASSERT_TRUE(reply.ok()) << reply.value.dump();
    ASSERT_EQ(read_bytes(doc), "saved\n");
  }
  static std::optional<std::string> attribute(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    if (got < 0) return std::nullopt;
    return std::string(value, static_cast<size_t>(got));
  }
  fs::path doc;
};

TEST_F(Replacing, ExtendedAttributesAreKept) {
  if (::setxattr(doc.c_str(), "user.zarvel.origin", "camera", 6, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  save();
  EXPECT_EQ(attribute(doc, "user.zarvel.origin"), "camera");
}

TEST_F(Replacing, AnAccessControlListIsKept) {
  // user::rw-, user:12345:r--, group::r--, mask::r--, other::---
  const uint32_t version = 2;
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const Entry entries[] = {
      {0x01, 6, 0xffffffff}, {0x02, 4, 12345},      {0x04, 4, 0xffffffff},
      {0x10, 4, 0xffffffff}, {0x20, 0, 0xffffffff},
  };
  std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  if (::setxattr(doc.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  }
  save();
  EXPECT_EQ(attribute(doc, "system.posix_acl_access"), acl);
  struct stat info;
  ASSERT_EQ(::stat(doc.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the ACL's owner, mask and other bits
}

TEST_F(Replacing, OwnerAndGroupAreKeptWherePermitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  ASSERT_EQ(::chown(doc.c_str(), 12345, 23456), 0);
  save();
  struct stat info;
  ASSERT_EQ(::stat(doc.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 12345u);
  EXPECT_EQ(info.st_gid, 23456u);
}

TEST_F(Replacing, AnotherHardLinkKeepsTheOldContent) {
  // The new file is a new inode renamed over this name; other names of the
  // old inode are not touched, and are not the document any more.
  const fs::path other = dir / "other-name.md";
  fs::create_hard_link(doc, other);
  save();
  EXPECT_EQ(read_bytes(other), "original\n");
  EXPECT_EQ(fs::hard_link_count(doc), 1u);
}

}  // namespace
}  // namespace zarvel::testing
