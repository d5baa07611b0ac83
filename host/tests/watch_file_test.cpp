#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>

#include <thread>

#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

using namespace std::chrono_literals;

// Generous against a loaded machine: one poll is 500 ms.
constexpr auto kEventWait = 3s;
// Long enough for at least two more polls.
constexpr auto kQuietWait = 1500ms;

Json changed(const fs::path& path, const fs::path& file) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) {
    return {{"path", path.string()}, {"exists", false}, {"mtime", nullptr}, {"size", nullptr}};
  }
  return {{"path", path.string()},
          {"exists", true},
          {"mtime", info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000},
          {"size", static_cast<uint64_t>(info.st_size)}};
}

std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name = read_bytes(task.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  return names;
}

size_t watcher_threads() {
  const auto names = thread_names();
  return std::count(names.begin(), names.end(), "zarvel-file-wat");
}

// A new thread names itself a moment after it starts.
bool watcher_thread_appears() {
  for (int i = 0; i < 100 && watcher_threads() == 0; ++i) std::this_thread::sleep_for(10ms);
  return watcher_threads() == 1;
}

class WatchFile : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    authorize(dir);
    a = dir / "a.md";
    b = dir / "b.md";
    write_bytes(a, "a");
    write_bytes(b, "b");
  }

  void watch(const fs::path& path) {
    EXPECT_EQ(ok("watch_file", {{"path", path.string()}}), nullptr);
  }

  // Waits for the count of events, then for a quiet spell that must add none.
  std::vector<Json> settle(size_t count) {
    sink.wait_for(count, kEventWait);
    std::this_thread::sleep_for(kQuietWait);
    return sink.payloads();
  }

  fs::path a, b;
};

TEST_F(WatchFile, OutsideSaveGivesOneEventWithTheNewTimeAndSize) {
  watch(a);
  std::this_thread::sleep_for(100ms);
  write_bytes(a, "saved by another program");
  set_mtime(a, 1800000000, 250000000);
  const auto start = std::chrono::steady_clock::now();
  const auto first = sink.wait_for(1, kEventWait);
  const auto latency = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(first.size(), 1u);
  EXPECT_LT(latency, 2s);
  EXPECT_EQ(first[0],
            Json({{"path", a.string()}, {"exists", true}, {"mtime", 1800000000250}, {"size", 24}}));
  std::this_thread::sleep_for(kQuietWait);
  EXPECT_EQ(sink.payloads().size(), 1u);
}

TEST_F(WatchFile, DeletionGivesOneMissingEventAndThenSilence) {
  watch(a);
  fs::remove(a);
  EXPECT_EQ(settle(1), std::vector<Json>{changed(a, a)});
  EXPECT_EQ(changed(a, a)["exists"], false);
}

TEST_F(WatchFile, MovingAwayAndBackGivesTwoEvents) {
  watch(a);
  fs::rename(a, dir / "elsewhere.md");
  ASSERT_EQ(sink.wait_for(1, kEventWait).size(), 1u);
  fs::rename(dir / "elsewhere.md", a);
  const auto events = settle(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["exists"], false);
  EXPECT_EQ(events[1], changed(a, a));
}

TEST_F(WatchFile, WatchingAnotherFileRetiresTheFirstWatcher) {
  watch(a);
  watch(b);
  write_bytes(a, "changed after the watch moved on");
  write_bytes(b, "b changed too");
  const auto events = settle(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], changed(b, b));
  EXPECT_EQ(watcher_threads(), 1u);
}

TEST_F(WatchFile, TheHostsOwnWriteGivesAnEventWithTheWrittenTime) {
  watch(a);
  const Json stat = ok("fs_write", {{"path", a.string()}, {"content", "written by the host"}});
  const auto events = settle(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["mtime"], stat["mtime"]);
  EXPECT_EQ(events[0]["size"], stat["size"]);
}

TEST_F(WatchFile, EventNamesTheCanonicalPath) {
  fs::create_symlink(a, dir / "link.md");
  watch(dir / "link.md");
  write_bytes(a, "through the link");
  const auto events = settle(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["path"], a.string());
}

TEST_F(WatchFile, RefusedPathLeavesThePreviousWatchRunning) {
  const fs::path outside = fs::temp_directory_path();
  const std::string missing = (dir / "missing.md").string();
  watch(a);
  const uint64_t generation = states.get<WatchState>().generation();
  EXPECT_EQ(error("watch_file", {{"path", missing}}), Json({{"code", "not_found"},
                                                            {"message", "路径不存在: " + missing},
                                                            {"vars", {{"path", missing}}}}));
  EXPECT_EQ(error("watch_file", {{"path", outside.string()}})["code"], "not_permitted");
  EXPECT_EQ(states.get<WatchState>().generation(), generation);
  EXPECT_EQ(states.get<WatchState>().path(), a.string());
  write_bytes(a, "still watched");
  EXPECT_EQ(settle(1), std::vector<Json>{changed(a, a)});
}

TEST_F(WatchFile, UnwatchStopsEventsAndIsHarmlessTwice) {
  watch(a);
  EXPECT_EQ(ok("unwatch_file", Json::object()), nullptr);
  EXPECT_EQ(ok("unwatch_file", Json::object()), nullptr);
  EXPECT_EQ(states.get<WatchState>().path(), std::nullopt);
  write_bytes(a, "nobody is looking");
  EXPECT_TRUE(settle(1).empty());
  EXPECT_EQ(watcher_threads(), 0u);
}

TEST_F(WatchFile, NothingChangedMeansNoEvents) {
  watch(a);
  // Rewriting the same size and time between two polls is no observable change.
  struct stat info;
  ASSERT_EQ(::stat(a.c_str(), &info), 0);
  write_bytes(a, "A");
  set_mtime(a, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  EXPECT_TRUE(settle(1).empty());
}

TEST_F(WatchFile, WatcherEndsWhenTheHostStateIsGone) {
  {
    StateRegistry gone;
    register_states(gone);
    HostContext short_lived{gone, sink};
    Dispatcher other;
    register_commands(other, short_lived);
    hand_over(gone, {{"path", dir.string()}});
    other.call("authorize_path", {{"path", dir.string()}});
    ASSERT_TRUE(other.call("watch_file", {{"path", a.string()}}).ok());
    EXPECT_TRUE(watcher_thread_appears());
  }
  write_bytes(a, "changed after the host went away");
  EXPECT_TRUE(settle(1).empty());
  EXPECT_EQ(watcher_threads(), 0u);
}

}  // namespace
}  // namespace zarvel::testing

namespace zarvel::testing {
namespace {

class WatchFileSpawn : public WatchFile {};

TEST_F(WatchFileSpawn, ThreadThatCannotStartIsAnIoErrorAndNothingIsWatched) {
  const std::string kNoResources = "Resource temporarily unavailable (os error 11)";
  const Json seen = in_child([&]() -> Json {
    if (!call("watch_file", {{"path", a.string()}}).ok()) return {{"childError", "watch A"}};
    // Leave no room in the address space for another thread's stack; this
    // binds root too. Stacks are asked for larger than any a forked child
    // keeps from its parent's threads, so none can be reused.
    pthread_attr_t large;
    pthread_attr_init(&large);
    pthread_attr_setstacksize(&large, size_t{1} << 30);
    pthread_setattr_default_np(&large);
    rlimit original;
    ::getrlimit(RLIMIT_AS, &original);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlimit tight{static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (64 << 10),
                       original.rlim_max};
    if (::setrlimit(RLIMIT_AS, &tight) != 0) return {{"unavailable", errno_text("setrlimit")}};
    Reply reply = call("watch_file", {{"path", b.string()}});
    ::setrlimit(RLIMIT_AS, &original);
    const auto path = states.get<WatchState>().path();
    return {{"reply", reply.value}, {"watching", path ? Json(*path) : Json(nullptr)}};
  });
  if (seen.contains("unavailable")) GTEST_SKIP() << seen["unavailable"].get<std::string>();
  ASSERT_FALSE(seen.contains("childError")) << seen.dump();
  EXPECT_EQ(seen["reply"],
            Json({{"code", "io"},
                  {"message", "spawnWatch 失败: " + kNoResources},
                  {"vars", {{"operation", "spawnWatch"}, {"detail", kNoResources}}}}));
  EXPECT_EQ(seen["watching"], nullptr);
}

}  // namespace
}  // namespace zarvel::testing
