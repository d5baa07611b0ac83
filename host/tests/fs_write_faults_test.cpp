// Each step of the atomic write made to fail for real, in a child process
// where limits and mounts can be changed without touching the test runner.
// Tests run as root, so permission bits would not stop anything: the faults
// come from mounts, resource limits, file flags and the shape of the target.

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <thread>

#include "commands/fs/atomic_write.h"
#include "fs_fixture.h"
#include "fs_fuse_mount.h"

namespace zarvel::testing {
namespace {

// Gives the child its own mount table, so nothing it mounts is seen outside.
std::optional<std::string> private_mounts() {
  if (::unshare(CLONE_NEWNS) != 0) return errno_text("unshare(CLONE_NEWNS)");
  // A new namespace can inherit shared propagation from its parent, and mounts made in it would
  // then show up outside. Marking the whole tree private stops that.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return errno_text("making mounts private");
  }
  return std::nullopt;
}

Json io_error(const std::string& operation, const std::string& detail) {
  return {{"code", "io"},
          {"message", operation + " 失败: " + detail},
          {"vars", {{"operation", operation}, {"detail", detail}}}};
}

// Starts each test with a known document in an authorized folder. Most tests cause the fault
// inside a child, which reports what it saw as JSON, and the parent then judges that report.
class FsWriteFaults : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
    doc = dir / "notes.md";
    write_bytes(doc, kOriginal);
  }

  Json write_reply(const std::string& content) {
    return call("fs_write", {{"path", doc.string()}, {"content", content}}).value;
  }

  // What the child saw after its failed write, for checks made in the parent.
  Json after(const Json& reply) {
    // Collected where the write ran, since a mount made in the child's private namespace cannot be
    // seen from the parent.
    return {{"reply", reply}, {"original", read_bytes(doc)}, {"leftovers", temp_leftovers(dir)}};
  }

  void expect_unchanged(const Json& seen, const Json& expected_error) {
    ASSERT_FALSE(seen.contains("childError")) << seen.dump();
    EXPECT_EQ(seen["reply"], expected_error);
    EXPECT_EQ(seen["original"], kOriginal);
    EXPECT_EQ(seen["leftovers"], Json::array());
    // Looks again from the calling process, which for a child's report is outside the child's
    // mounts and limits.
    EXPECT_EQ(read_bytes(doc), kOriginal);
    EXPECT_TRUE(temp_leftovers(dir).empty());
  }

  // The blank line and the closing CRLF would reveal any rewriting of line ends.
  static constexpr const char* kOriginal = "# original\n\nkept byte for byte\r\n";
  fs::path doc;
};

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// has to be the test body itself.
#define SKIP_IF_UNAVAILABLE(seen) \
  if ((seen).contains("unavailable")) GTEST_SKIP() << (seen)["unavailable"].get<std::string>()

TEST_F(FsWriteFaults, ReadOnlyFolderFailsToCreateTheTemp) {
  const Json seen = in_child([&]() -> Json {
    if (auto why = private_mounts()) return {{"unavailable", *why}};
    // Read-only can be set for one mount alone, so the folder is first bound onto itself to become
    // a mount. The flag needs a second call because the first bind ignores it.
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount("none", dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      return {{"unavailable", errno_text("read-only bind mount")}};
    }
    return after(write_reply("new content"));
  });
  SKIP_IF_UNAVAILABLE(seen);
  expect_unchanged(seen, io_error("createTemp", "Read-only file system (os error 30)"));
}

TEST_F(FsWriteFaults, FullFileSystemFailsToWriteTheTemp) {
  const fs::path small = dir / "small";
  fs::create_directory(small);
  const Json seen = in_child([&]() -> Json {
    if (auto why = private_mounts()) return {{"unavailable", *why}};
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return {{"unavailable", errno_text("mounting a 64 KiB tmpfs")}};
    }
    // Changes the child's copy only; the parent's doc still names the file directly in dir.
    doc = small / "notes.md";
    write_bytes(doc, kOriginal);
    // 1 MiB of content is sixteen times what the 64 KiB file system can hold, so space runs out
    // during the write.
    Json seen = after(write_reply(std::string(1 << 20, 'x')));
    // The helper searched dir, but the temporary file would be beside the document, in small.
    seen["leftovers"] = temp_leftovers(small);
    ::umount(small.c_str());
    return seen;
  });
  SKIP_IF_UNAVAILABLE(seen);
  ASSERT_FALSE(seen.contains("childError")) << seen.dump();
  EXPECT_EQ(seen["reply"], io_error("writeTemp", "No space left on device (os error 28)"));
  EXPECT_EQ(seen["original"], kOriginal);
  EXPECT_EQ(seen["leftovers"], Json::array());
}

TEST_F(FsWriteFaults, FailingFlushToTheDeviceFailsTheSync) {
  const fs::path flaky = dir / "flaky";
  fs::create_directory(flaky);
  const Json seen = in_child([&]() -> Json {
    if (auto why = private_mounts()) return {{"unavailable", *why}};
    // Static because the detached server thread goes on using the object after this lambda has
    // returned.
    static FuseTestMount mount(/*fail_file_sync=*/true);
    if (auto why = mount.mount_at(flaky.string())) return {{"unavailable", *why}};
    doc = flaky / "notes.md";
    write_bytes(doc, kOriginal);
    const Json reply = write_reply("new content");
    // Worked out in the child because the temporary name contains the process id; the parent would
    // look for a different file.
    const bool temp_left = fs::exists(document_temp_path(doc.string()));
    return {{"reply", reply}, {"original", read_bytes(doc)}, {"tempLeft", temp_left}};
  });
  SKIP_IF_UNAVAILABLE(seen);
  ASSERT_FALSE(seen.contains("childError")) << seen.dump();
  EXPECT_EQ(seen["reply"], io_error("syncTemp", "Input/output error (os error 5)"));
  EXPECT_EQ(seen["original"], kOriginal);
  EXPECT_EQ(seen["tempLeft"], false);
}

// Not a fault, but seen from the same file system: the data is on the device
// before the rename, and the folder is flushed after it so that the rename
// itself survives a power cut.
TEST_F(FsWriteFaults, DataIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
  const fs::path recorded = dir / "recorded";
  fs::create_directory(recorded);
  const Json seen = in_child([&]() -> Json {
    if (auto why = private_mounts()) return {{"unavailable", *why}};
    static FuseTestMount mount(/*fail_file_sync=*/false);
    if (auto why = mount.mount_at(recorded.string())) return {{"unavailable", *why}};
    doc = recorded / "notes.md";
    write_bytes(doc, kOriginal);
    // Marks where the log stands after setup, so that the requests made while writing the original
    // can be dropped below.
    const size_t before = mount.operations().size();
    const Json reply = write_reply("new content");
    // Copied before the document is read back, which keeps the requests of that read out of the
    // list.
    std::vector<uint32_t> operations = mount.operations();
    operations.erase(operations.begin(), operations.begin() + before);
    return {{"reply", reply}, {"content", read_bytes(doc)}, {"operations", operations}};
  });
  SKIP_IF_UNAVAILABLE(seen);
  ASSERT_FALSE(seen.contains("childError")) << seen.dump();
  EXPECT_EQ(seen["reply"]["size"], 11);
  EXPECT_EQ(seen["content"], "new content");
  const auto operations = seen["operations"].get<std::vector<uint32_t>>();
  // Index of the first request with this code, or the size of the list when there is none.
  const auto at = [&](uint32_t code) {
    return std::find(operations.begin(), operations.end(), code) - operations.begin();
  };
  // Index of the last request with this code, or -1 when there is none.
  const auto last = [&](uint32_t code) {
    return operations.rend() - std::find(operations.rbegin(), operations.rend(), code) - 1;
  };
  // Proves that a rename happened. Without this, a missing rename would count as the list's size
  // and the fsync check below could pass on it.
  ASSERT_LT(at(FUSE_RENAME), static_cast<ptrdiff_t>(operations.size())) << seen.dump();
  EXPECT_LT(last(FUSE_WRITE), at(FUSE_FSYNC));
  EXPECT_LT(at(FUSE_FSYNC), at(FUSE_RENAME));
  EXPECT_LT(at(FUSE_RENAME), at(FUSE_FSYNCDIR));
  // A missing folder flush would also have index size() and so pass the line above; this line
  // rules that out.
  EXPECT_LT(at(FUSE_FSYNCDIR), static_cast<ptrdiff_t>(operations.size()));
}

TEST_F(FsWriteFaults, FileSizeLimitFailsToWriteTheTemp) {
  const Json seen = in_child([&]() -> Json {
    // Past the limit the kernel sends SIGXFSZ, which would end the process.
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit is 4096 bytes and the content 64 KiB. A write may stop short at the limit, and the
    // next one then fails with EFBIG, error 27.
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return {{"unavailable", errno_text("setrlimit")}};
    return after(write_reply(std::string(64 * 1024, 'y')));
  });
  SKIP_IF_UNAVAILABLE(seen);
  expect_unchanged(seen, io_error("writeTemp", "File too large (os error 27)"));
}

TEST_F(FsWriteFaults, NoFreeFileDescriptorFailsToCreateTheTemp) {
  const Json seen = in_child([&]() -> Json {
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return {{"unavailable", errno_text("setrlimit")}};
    std::vector<int> filler;
    // Opens until the process has no descriptor left, which ends the loop with a negative result.
    // The write that follows cannot open anything.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
    Json reply = write_reply("new content");
    // Give the checks below descriptors of their own again.
    for (int fd : filler) ::close(fd);
    return after(reply);
  });
  SKIP_IF_UNAVAILABLE(seen);
  expect_unchanged(seen, io_error("createTemp", "Too many open files (os error 24)"));
}

TEST_F(FsWriteFaults, ImmutableTargetFailsTheRename) {
  const int fd = ::open(doc.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // The present flags are read first and the immutable bit is added to them, so the file's other
  // flags survive. The comma runs the second ioctl only if the first succeeded.
  const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                   (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  // Taken before the descriptor is closed, as close may change errno.
  const std::string why = set ? "" : errno_text("setting the immutable flag");
  if (!set) {
    ::close(fd);
    GTEST_SKIP() << why;
  }
  // Only the document is immutable, not its folder, so the temporary file can still be created and
  // written; replacing the document is what fails.
  const Json reply = write_reply("new content");
  // Cleared before any check, because an immutable file could be neither replaced nor deleted when
  // the test folder is cleaned up.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  expect_unchanged(after(reply), io_error("renameTemp", "Operation not permitted (os error 1)"));
}

TEST_F(FsWriteFaults, FolderInPlaceOfTheTargetFailsTheRename) {
  fs::remove(doc);
  fs::create_directory(doc);
  // The file inside shows that the folder was neither replaced nor emptied by the failed rename.
  write_bytes(doc / "inside.md", kOriginal);
  const Json reply = write_reply("new content");
  EXPECT_EQ(reply, io_error("renameTemp", "Is a directory (os error 21)"));
  EXPECT_TRUE(fs::is_directory(doc));
  EXPECT_EQ(read_bytes(doc / "inside.md"), kOriginal);
  EXPECT_TRUE(temp_leftovers(dir).empty());
}

TEST_F(FsWriteFaults, CrashBetweenWriteAndRenameLeavesTheOriginal) {
  // 256 MiB keeps the child writing long enough for the parent to notice the temporary file and
  // stop it.
  const std::string big(256u << 20, 'z');
  const pid_t child = ::fork();
  if (child == 0) {
    write_document(states.get<AllowedPaths>(), doc.string(), big, std::nullopt);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  // Stop the writer as soon as its temporary file has bytes in it, then kill it.
  const fs::path temp = dir / (".notes.md." + std::to_string(child) + ".mdwriter.tmp");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code missing;
  // A missing file sets the error code, and the size returned is then not 0, so both conditions
  // are needed. The loop ends once the file exists with at least one byte.
  while (fs::file_size(temp, missing) == 0 || missing) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the writer never started";
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGSTOP);
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  // Checked after waitpid has reported the stop, so the writer can no longer move. If it had
  // finished already, the rename would have taken this name away.
  const bool stopped_before_rename = fs::exists(temp);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);

  // Asserted only once the child is killed and reaped, so a failure here leaves no stopped process
  // behind.
  ASSERT_TRUE(stopped_before_rename) << "the write finished before it could be stopped";
  EXPECT_EQ(read_bytes(doc), kOriginal);
  // The dead process's temporary file may stay; the document is what counts.
  fs::remove(temp);
  // The host itself still writes normally afterwards.
  EXPECT_EQ(write_reply("after the crash")["size"], 15);
  EXPECT_EQ(read_bytes(doc), "after the crash");
}

}  // namespace
}  // namespace zarvel::testing
