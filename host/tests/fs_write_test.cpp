/*
 * Exercises the fs_write and fs_write_bytes commands against files on disk, checking both the
 * reply record and the bytes left behind. The fixture starts each test with an authorised folder
 * and one document whose modification time is fixed, so that conditional writes can be compared to
 * the millisecond. Refused writes are held to the exact error record and to leaving the document,
 * the folder and the temp name as they were. The temp name itself comes from document_temp_path,
 * which lets the tests look for leftovers and plant obstacles there.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "commands/fs/atomic_write.h"
#include "commands/fs/base64.h"
#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

class FsWrite : public HostFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first: dir and the host that authorize speaks to come from it.
    HostFixture::SetUp();
    authorize(dir);
    doc = dir / "notes.md";
    write_bytes(doc, "original\n");
    // Set after the write, which would otherwise stamp the current time. 1700000000 s plus
    // 500000000 ns is the 1700000000500 ms that the conflict test expects.
    set_mtime(doc, 1700000000, 500000000);
  }

  // Keys in extra replace the defaults or are added to them, so {"content", "second"} changes only
  // the text. The reply's value is returned whatever its kind, which lets callers inspect a
  // refusal too.
  Json write(const Json& extra = Json::object()) {
    Json args = {{"path", doc.string()}, {"content", "new text"}};
    args.update(extra);
    return call("fs_write", args).value;
  }

  fs::path doc;
};

TEST(DocumentTempPath, IsADotTheNameThePidAndTheSuffixBesideTheTarget) {
  EXPECT_EQ(document_temp_path("/docs/notes.md"),
            "/docs/.notes.md." + std::to_string(::getpid()) + ".mdwriter.tmp");
  // A file directly under the root must give "/.top.md…", with one slash and not two.
  EXPECT_EQ(document_temp_path("/top.md"),
            "/.top.md." + std::to_string(::getpid()) + ".mdwriter.tmp");
}

TEST_F(FsWrite, ReadersSeeTheOldOrTheNewContentNeverAMixture) {
  // The two contents differ in both letter and length, so a truncated, partly written or spliced
  // read equals neither of them.
  const std::string small(100 * 1024, 'a');
  const std::string large(700 * 1024, 'b');
  write_bytes(doc, small);
  std::atomic<bool> done{false};
  std::atomic<int> mixtures{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      const std::string seen = read_bytes(doc);
      if (seen != small && seen != large) ++mixtures;
      ++reads;
    }
  });
  // Even rounds write the large text and odd rounds the small one, so the size changes on all 40
  // writes.
  for (int i = 0; i < 40; ++i) write({{"content", i % 2 ? small : large}});
  // Raised only after the last write, so the reader overlaps the whole series; the join then
  // settles both counters before they are checked.
  done = true;
  reader.join();
  EXPECT_EQ(mixtures, 0);
  // Zero mixtures would prove nothing if the reader had never completed a read.
  EXPECT_GT(reads, 0);
}

TEST_F(FsWrite, ConditionalWriteWithTheTimeReadSucceeds) {
  const Json read = ok("fs_read", {{"path", doc.string()}});
  const std::string content = "# 标题\r\nline two\n";  // written exactly, no mark added
  const Json stat = ok(
      "fs_write", {{"path", doc.string()}, {"content", content}, {"expectedMtime", read["mtime"]}});
  EXPECT_EQ(read_bytes(doc), content);
  struct stat info;
  ASSERT_EQ(::stat(doc.c_str(), &info), 0);
  // The size counts bytes, not characters: the two Chinese characters take six of the 19. The time
  // is in whole milliseconds, with the rest of the nanoseconds dropped.
  EXPECT_EQ(stat, Json({{"path", doc.string()},
                        {"size", content.size()},
                        {"mtime", info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000},
                        {"isDir", false}}));
  EXPECT_NE(stat["mtime"], read["mtime"]);
  EXPECT_TRUE(temp_leftovers(dir).empty());
}

TEST_F(FsWrite, AbsentAndNullExpectedTimeBothWriteUnconditionally) {
  for (const Json& extra : {Json::object(), Json({{"expectedMtime", nullptr}})}) {
    // Restores other content for each round, so the second cannot pass on what the first one
    // wrote.
    write_bytes(doc, "before");
    EXPECT_EQ(write(extra)["size"], 8) << extra.dump();
    EXPECT_EQ(read_bytes(doc), "new text");
  }
}

TEST_F(FsWrite, OneMillisecondOffIsAConflictAndNothingIsWritten) {
  // Expecting …499 or …501 against an actual …500 fails both ways, so the check is for equality
  // and not for "no newer than".
  for (int64_t off : {-1, 1}) {
    const int64_t expected = 1700000000500 + off;
    const Json refused = write({{"expectedMtime", expected}});
    // The times are numbers in actualMtime but strings in vars, where they fill the message text.
    EXPECT_EQ(
        refused,
        Json({{"code", "conflict"},
              {"message", "磁盘文件已被外部修改（期望 mtime " + std::to_string(expected) +
                              "，实际 1700000000500）"},
              {"actualMtime", 1700000000500},
              {"vars", {{"expected", std::to_string(expected)}, {"actual", "1700000000500"}}}}));
    EXPECT_EQ(read_bytes(doc), "original\n");
    EXPECT_TRUE(temp_leftovers(dir).empty());
  }
}

TEST_F(FsWrite, MissingTargetIsCreatedUnlessATimeWasExpected) {
  const fs::path fresh = dir / "fresh.md";
  // An expected time of 0 still counts as an expectation, so the missing file is not_found; null
  // further down means no condition and creates it.
  const Json refused =
      error("fs_write", {{"path", fresh.string()}, {"content", "x"}, {"expectedMtime", 0}});
  EXPECT_EQ(refused, Json({{"code", "not_found"},
                           {"message", "路径不存在: " + fresh.string()},
                           {"vars", {{"path", fresh.string()}}}}));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(temp_leftovers(dir).empty());

  ok("fs_write", {{"path", fresh.string()}, {"content", "x"}, {"expectedMtime", nullptr}});
  EXPECT_EQ(read_bytes(fresh), "x");
}

TEST_F(FsWrite, PreEpochFileIsWrittenWithExpectedTimeZero) {
  // One hour before the epoch would be -3600000 ms, but it is reported as 0. The write has to
  // compare against that same reported value, or such a file could never be saved conditionally.
  set_mtime(doc, -3600, 0);
  EXPECT_EQ(ok("fs_stat", {{"path", doc.string()}})["mtime"], 0);
  const Json stat =
      ok("fs_write", {{"path", doc.string()}, {"content", "new"}, {"expectedMtime", 0}});
  EXPECT_EQ(read_bytes(doc), "new");
  EXPECT_GT(stat["mtime"].get<int64_t>(), 0);
}

TEST_F(FsWrite, FolderNeverAuthorisedIsRefusedBeforeAnythingIsCreated) {
  // Calling the base methods directly skips FsWrite::SetUp, so the new dir is neither authorised
  // nor holds notes.md. That is why an empty folder at the end proves nothing was created.
  HostFixture::TearDown();
  HostFixture::SetUp();  // a host with no declarations at all
  const fs::path target = dir / "never.md";
  const Json refused = error("fs_write", {{"path", target.string()}, {"content", "x"}});
  EXPECT_EQ(refused, Json({{"code", "not_permitted"},
                           {"message", "路径未获授权，拒绝访问: " + target.string()},
                           {"vars", {{"path", target.string()}}}}));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FsWrite, WritingThroughALinkReplacesItsTargetAndKeepsTheLink) {
  fs::create_symlink(doc, dir / "link.md");
  const Json stat = ok("fs_write", {{"path", (dir / "link.md").string()}, {"content", "via link"}});
  // The reply names the resolved file, not the link that was passed in.
  EXPECT_EQ(stat["path"], doc.string());
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));
  EXPECT_EQ(fs::read_symlink(dir / "link.md"), doc);
  EXPECT_EQ(read_bytes(doc), "via link");
}

TEST_F(FsWrite, ReplacedFileKeepsItsPermissionBits) {
  for (mode_t mode : {0600, 0640, 0755}) {
    ASSERT_EQ(::chmod(doc.c_str(), mode), 0);
    write();
    struct stat info;
    ASSERT_EQ(::stat(doc.c_str(), &info), 0);
    // The mask strips the file type bits, so a regular file's 0100640 compares as 0640.
    EXPECT_EQ(info.st_mode & 0777, mode);
  }
}

TEST_F(FsWrite, LeftoverAtTheTempNameIsReplacedNotFollowed) {
  // The command runs in this process, so its pid and therefore its temp name can be predicted
  // here.
  const fs::path temp = document_temp_path(doc.string());
  const fs::path bystander = dir / "bystander.txt";
  // A stale temp file, a link planted at the temp name, a hard link to another file.
  write_bytes(temp, "stale leftover from a crash");
  write();
  EXPECT_EQ(read_bytes(doc), "new text");

  write_bytes(bystander, "keep me");
  // Creating the link throws if the name is taken, so this line also shows that the previous write
  // left no temp file.
  fs::create_symlink(bystander, temp);
  write({{"content", "second"}});
  EXPECT_EQ(read_bytes(doc), "second");

  fs::create_hard_link(bystander, temp);
  write({{"content", "third"}});
  EXPECT_EQ(read_bytes(doc), "third");
  // Writing into either the symbolic or the hard link would have changed this file's content.
  EXPECT_EQ(read_bytes(bystander), "keep me");
  EXPECT_TRUE(temp_leftovers(dir).empty());
}

TEST_F(FsWrite, WriteBytesStoresTheDecodedBytes) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const fs::path target = dir / "export.bin";
  // The lengths 256, 1, 2 and 0 cover two padding signs, one and none, and the long content comes
  // first so that later writes must also shorten the file.
  for (const std::string& bytes : {all, std::string("a"), std::string("ab"), std::string()}) {
    const Json stat =
        ok("fs_write_bytes", {{"path", target.string()}, {"base64", encode_base64(bytes)}});
    EXPECT_EQ(read_bytes(target), bytes);
    EXPECT_EQ(stat["size"], bytes.size());
  }
  EXPECT_EQ(encode_base64("any carnal pleas"), "YW55IGNhcm5hbCBwbGVhcw==");
}

TEST_F(FsWrite, BadBase64IsAnIoErrorAndNothingIsWritten) {
  struct Case {
    const char* text;
    const char* detail;
  };
  // Offsets count from zero and symbols are character codes, 45 for "-" and 32 for a space. In
  // "YR==" the R stands for 010001, but one decoded byte uses only its top two bits, so the last
  // four must be zero, as they are in "YQ==".
  const std::vector<Case> cases = {
      {"YWI", "Invalid input length."},  // final padding missing
      {"YQ", "Invalid input length."},
      {"YW-=", "Invalid symbol 45, offset 2."},  // URL-safe alphabet
      {"YW I", "Invalid symbol 32, offset 2."},
      {"YR==", "Invalid last symbol 82, offset 1."},  // stray bits
      {"Y===", "Invalid padding"},
      {"YQ=a", "Invalid padding"},
  };
  for (const auto& c : cases) {
    const Json refused = error("fs_write_bytes", {{"path", doc.string()}, {"base64", c.text}});
    EXPECT_EQ(refused, Json({{"code", "io"},
                             {"message", std::string("decodeBase64 失败: ") + c.detail},
                             {"vars", {{"operation", "decodeBase64"}, {"detail", c.detail}}}}))
        << c.text;
  }
  EXPECT_EQ(read_bytes(doc), "original\n");
  EXPECT_TRUE(temp_leftovers(dir).empty());
}

TEST_F(FsWrite, MistypedArgumentsAreRejectedBeforeTheBodyRuns) {
  Reply reply = call("fs_write", {{"path", doc.string()}});
  EXPECT_EQ(reply.kind, Reply::Kind::Rejection);
  EXPECT_EQ(reply.value, "command fs_write missing required key content");
  // A numeric string is not converted to an integer; it is refused like any other wrong type.
  reply = call("fs_write", {{"path", doc.string()}, {"content", "x"}, {"expectedMtime", "1"}});
  EXPECT_EQ(reply.kind, Reply::Kind::Rejection);
  EXPECT_EQ(read_bytes(doc), "original\n");
}

}  // namespace
}  // namespace zarvel::testing
