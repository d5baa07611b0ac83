/*
 * Checks what fs_read and fs_stat answer for real files: exact bytes, refused encodings, kinds of
 * file, time rounding, links, misleading sizes and lack of memory. The fixture authorizes its
 * scratch folder first, and the tests then build a file there and compare the JSON reply. The last
 * tests need no files: they hold is_valid_utf8 against to_valid_utf8, counting text as valid
 * exactly when the second returns it unchanged.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <limits>

#include "commands/fs/file_read.h"
#include "core/utf8.h"
#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

class FsReadStat : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
  }
};

TEST_F(FsReadStat, ContentIsTheFileByteForByte) {
  const std::vector<std::string> contents = {
      "",
      "\xEF\xBB\xBF# starts with a byte-order mark\n",
      "windows\r\nunix\nold mac\rend",
      "中文标题 😀\n",
  };
  for (const auto& bytes : contents) {
    write_bytes(dir / "doc.md", bytes);
    // Set after the write, which would otherwise move the time. The 123456789 ns contribute 123 ms
    // to the expected mtime.
    set_mtime(dir / "doc.md", 1700000000, 123456789);
    const Json content = ok("fs_read", {{"path", (dir / "doc.md").string()}});
    EXPECT_EQ(content,
              Json({{"content", bytes}, {"mtime", 1700000000123}, {"size", bytes.size()}}));
  }
  write_bytes(dir / "bom.md", "\xEF\xBB\xBFx");
  const Json bom = ok("fs_read", {{"path", (dir / "bom.md").string()}});
  EXPECT_EQ(bom["content"].get<std::string>().substr(0, 3), "\xEF\xBB\xBF");  // U+FEFF kept
}

TEST_F(FsReadStat, BytesThatAreNotUtf8AreRefusedWithTheCanonicalPath) {
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "alias");
  // The first case passes its length of 6 because it contains NUL bytes; built from the bare
  // literal, the string would stop after three.
  const std::vector<std::string> contents = {
      std::string("\xFF\xFE#\0 \0", 6),  // UTF-16 LE with its mark
      "caf\xE9",                         // Latin-1
      "\xC0\xAF",                        // overlong
      "\xED\xA0\x80",                    // surrogate
      "cut \xE4\xB8",                    // truncated sequence
  };
  const std::string canonical = (dir / "real/doc.md").string();
  for (const auto& bytes : contents) {
    write_bytes(dir / "real/doc.md", bytes);
    // Asked for through the alias, but the message and the path in vars must name the file under
    // real.
    EXPECT_EQ(error("fs_read", {{"path", (dir / "alias/doc.md").string()}}),
              Json({{"code", "invalid_utf8"},
                    {"message", "内容不是有效 UTF-8（MVP 只支持 UTF-8）: " + canonical},
                    {"vars", {{"path", canonical}}}}));
  }
}

TEST_F(FsReadStat, OnlyRegularFilesAreRead) {
  fs::create_directory(dir / "folder");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const char* name : {"folder", "pipe"}) {
    const Json refused = error("fs_read", {{"path", (dir / name).string()}});
    EXPECT_EQ(refused["code"], "not_a_file");
    EXPECT_EQ(refused["vars"]["path"], (dir / name).string());
  }
}

TEST_F(FsReadStat, TimesAreWholeMillisecondsAndZeroUpToTheEpoch) {
  struct Case {
    int64_t seconds;
    long nanos;
    int64_t millis;
  };
  const std::vector<Case> cases = {
      {-86400 * 365, 0, 0},  // 1969
      {-1, 999999999, 0},    // just before the epoch
      {0, 0, 0},             // the epoch itself
      {0, 999999, 0},        // under one millisecond after it
      {0, 1999999, 1},       // truncated, not rounded
      {1700000000, 123999999, 1700000000123},
  };
  write_bytes(dir / "doc.md", "abc");
  for (const auto& c : cases) {
    set_mtime(dir / "doc.md", c.seconds, c.nanos);
    const Json stat = ok("fs_stat", {{"path", (dir / "doc.md").string()}});
    EXPECT_EQ(stat, Json({{"path", (dir / "doc.md").string()},
                          {"size", 3},
                          {"mtime", c.millis},
                          {"isDir", false}}))
        << c.seconds << "s " << c.nanos << "ns";
    // Both commands must report the same time, so that an mtime from one can be compared with the
    // other's.
    EXPECT_EQ(ok("fs_read", {{"path", (dir / "doc.md").string()}})["mtime"], c.millis);
  }
}

TEST_F(FsReadStat, StatFollowsLinksAndReportsFolders) {
  fs::create_directory(dir / "folder");
  write_bytes(dir / "target.md", "12345");
  fs::create_symlink(dir / "target.md", dir / "link.md");
  const Json linked = ok("fs_stat", {{"path", (dir / "link.md").string()}});
  EXPECT_EQ(linked["path"], (dir / "target.md").string());
  // The length of the target's contents, not of the link itself.
  EXPECT_EQ(linked["size"], 5);
  EXPECT_EQ(linked["isDir"], false);
  const Json folder = ok("fs_stat", {{"path", (dir / "folder").string()}});
  EXPECT_EQ(folder["isDir"], true);
  // Only the type is checked, because a folder's size depends on the file system.
  EXPECT_TRUE(folder["size"].is_number_unsigned());
}

TEST_F(FsReadStat, FileLongerThanItsReportedSizeIsReadToTheEnd) {
  // Kernel status files report size 0 and still have text.
  const std::string status = "/proc/" + std::to_string(::getpid()) + "/status";
  // /proc/self is a link to the folder of the calling process, so the resolved path is the one to
  // authorize.
  authorize(status);
  const Json content = ok("fs_read", {{"path", "/proc/self/status"}});
  // The size comes from the file's metadata, not from the number of bytes read, hence 0 beside
  // text that is not empty.
  EXPECT_EQ(content["size"], 0);
  EXPECT_NE(content["content"].get<std::string>().find("Pid:\t" + std::to_string(::getpid())),
            std::string::npos);
}

TEST_F(FsReadStat, FileBeyondTheMemoryAtHandIsAFailedReadNotACrash) {
  const fs::path huge = dir / "huge.md";
  write_bytes(huge, "");
  fs::resize_file(huge, uintmax_t{1} << 30);  // sparse: takes no room on disk
  const Json seen = in_child([&]() -> Json {
    long pages = 0;
    // The first number in statm is the total size of the address space, in pages.
    std::ifstream("/proc/self/statm") >> pages;
    // Leaves 64 MiB beyond what the child already uses: enough for small allocations, far too
    // little for a 1 GiB file. The limit is set in the child, so the test runner keeps its own.
    const rlimit tight{static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (64 << 20),
                       RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &tight) != 0) return {{"unavailable", errno_text("setrlimit")}};
    // Past the command's size limit, which would refuse the file unread.
    return reply_from(read_text_file(states.get<AllowedPaths>(), huge.string(),
                                     std::numeric_limits<uint64_t>::max()))
        .value;
  });
  if (seen.contains("unavailable")) GTEST_SKIP() << seen["unavailable"].get<std::string>();
  EXPECT_EQ(seen,
            Json({{"code", "io"},
                  {"message", "read 失败: Cannot allocate memory (os error 12)"},
                  {"vars",
                   {{"operation", "read"}, {"detail", "Cannot allocate memory (os error 12)"}}}}));
}

// The link itself exists, but both commands follow it, and its target does not.
TEST_F(FsReadStat, ADanglingLinkIsMissing) {
  fs::create_symlink(dir / "gone.md", dir / "dangling.md");
  for (const char* command : {"fs_read", "fs_stat"}) {
    EXPECT_EQ(error(command, {{"path", (dir / "dangling.md").string()}})["code"], "not_found");
  }
}

}  // namespace
}  // namespace zarvel::testing

namespace zarvel::testing {
namespace {

TEST(Utf8Document, AgreesWithTheStrictDecoderOnEverySequenceUpToThreeBytes) {
  // Each sequence is also tried after ASCII padding, so that it falls on both
  // sides of the sixteen-byte stride.
  const std::string pad(15, 'a');
  std::string bytes;
  size_t disagreements = 0;
  for (uint32_t value = 0; value < (1u << 24); ++value) {
    // The value is spelled out high byte first in as few bytes as hold it: 0x41 is one byte, and
    // 0xC3A9 becomes C3 A9.
    const int length = value < 256 ? 1 : value < 65536 ? 2 : 3;
    bytes.clear();
    for (int k = length - 1; k >= 0; --k) bytes.push_back(static_cast<char>(value >> (8 * k)));
    if (is_valid_utf8(bytes) != (to_valid_utf8(bytes) == bytes)) ++disagreements;
    // Every 251st value is tried again behind the padding. Its first byte is then the sixteenth,
    // and any further ones fall into the next stride.
    if (value % 251 == 0 &&
        is_valid_utf8(pad + bytes) != (to_valid_utf8(pad + bytes) == pad + bytes)) {
      ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

TEST(Utf8Document, AgreesOnFourByteSequencesAndTheirBoundaries) {
  // These sit on both sides of the limits: F0 90 80 80 is U+10000, the lowest four-byte character,
  // and F0 8F BF BF an overlong form. F4 8F BF BF is U+10FFFF, the highest, and F4 90 80 80 lies
  // beyond it. The last case ends a long ASCII run with a lone lead byte.
  const std::vector<std::string> cases = {
      "\xF0\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98",     "\xF0\x9F\x98\x41",
      "\xED\x9F\xBF",     "\xED\xA0\x80",     "\xEF\xBB\xBF",     std::string(40, 'x') + "\xC3",
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c), to_valid_utf8(c) == c) << c.size();
}

}  // namespace
}  // namespace zarvel::testing
