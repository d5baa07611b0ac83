/*
 * Exercises `watch_file` and `unwatch_file` from the command down to the polling thread and the
 * event it emits. Most tests change a file, drive polls through the fixture's clock and compare
 * the sink's payloads with what `changed` reads from disk. Others count threads by name to show
 * that a watcher ends when it is replaced, unwatched or its host is destroyed. One test runs on
 * real time, and one makes the thread fail to start inside a child process.
 */
#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>

#include <future>
#include <thread>

#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

using namespace std::chrono_literals;

// Only for the one test that runs on real time.
constexpr auto kRealEventWait = 20s;

// Builds the expected payload from the file as it is now, so call it after the last change. `path`
// is the name to report and `file` the one to look up; a failed lookup counts as missing, with
// null time and size. Time is in whole milliseconds: 1800000000 s and 250000000 ns give
// 1800000000250.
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
    // The kernel ends `comm` with a newline, which would spoil the comparison by name.
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  return names;
}

size_t watcher_threads() {
  const auto names = thread_names();
  // Linux keeps at most 15 characters of a thread name, and this literal is exactly that long, so
  // it has to match the name as the kernel holds it.
  return std::count(names.begin(), names.end(), "zarvel-file-wat");
}

// A thread names itself a moment after it starts and is gone a moment after
// it ends; waits until the count is as expected.
bool watcher_threads_become(size_t count) {
  // Gives up after 2000 sleeps of 5 ms, about ten seconds, and the final count then decides.
  for (int i = 0; i < 2000 && watcher_threads() != count; ++i) std::this_thread::sleep_for(5ms);
  return watcher_threads() == count;
}

class WatchFile : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Must come before any watch: a path outside the authorized folders is answered with
    // `not_permitted`.
    authorize(dir);
    a = dir / "a.md";
    b = dir / "b.md";
    write_bytes(a, "a");
    write_bytes(b, "b");
  }

  void watch(const fs::path& path) {
    EXPECT_EQ(ok("watch_file", {{"path", path.string()}}), nullptr);
  }

  // Runs `count` polls of the live watcher and answers every event so far.
  std::vector<Json> polls(int count) {
    for (int i = 0; i < count; ++i) EXPECT_TRUE(clock->poll_once()) << "poll " << i;
    // The list is cumulative: a later call returns the events of earlier polls as well.
    return sink.payloads();
  }

  fs::path a, b;
};

TEST_F(WatchFile, OutsideSaveGivesOneEventWithTheNewTimeAndSize) {
  watch(a);
  // The file as it stood when the watch began is the baseline, so a first poll without a change
  // stays silent.
  EXPECT_TRUE(polls(1).empty());
  write_bytes(a, "saved by another program");
  // A fixed time makes the payload predictable: 250000000 ns becomes the trailing 250 ms, and the
  // text written above is 24 bytes long.
  set_mtime(a, 1800000000, 250000000);
  EXPECT_EQ(
      polls(3),
      (std::vector<Json>{
          Json({{"path", a.string()}, {"exists", true}, {"mtime", 1800000000250}, {"size", 24}})}));
}

TEST_F(WatchFile, PollsEveryHalfSecond) {
  watch(a);
  polls(2);
  for (const auto interval : clock->intervals()) EXPECT_EQ(interval, 500ms);
}

TEST_F(WatchFile, DeletionGivesOneMissingEventAndThenSilence) {
  watch(a);
  fs::remove(a);
  // Three polls but one event: the missing state is reported when it first appears and not
  // repeated.
  EXPECT_EQ(polls(3), std::vector<Json>{changed(a, a)});
  EXPECT_EQ(changed(a, a)["exists"], false);
}

TEST_F(WatchFile, MovingAwayAndBackGivesTwoEvents) {
  watch(a);
  // A rename keeps size and modification time, so the second event can only come from the file
  // existing again.
  fs::rename(a, dir / "elsewhere.md");
  ASSERT_EQ(polls(1).size(), 1u);
  fs::rename(dir / "elsewhere.md", a);
  const auto events = polls(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["exists"], false);
  EXPECT_EQ(events[1], changed(a, a));
}

TEST_F(WatchFile, SeveralChangesBetweenTwoPollsGiveOneEvent) {
  watch(a);
  write_bytes(a, "first");
  write_bytes(a, "second, longer");
  // A poll sees only the latest state, so the five bytes of "first" are never reported.
  EXPECT_EQ(polls(2), std::vector<Json>{changed(a, a)});
}

TEST_F(WatchFile, WatchingAnotherFileRetiresTheFirstWatcher) {
  watch(a);
  watch(b);
  // The first thread is stopped at once, not at its next poll.
  EXPECT_TRUE(watcher_threads_become(1));
  EXPECT_TRUE(clock->await_waiting(1));
  // Both files change before the next poll, so a surviving first watcher would add an event for
  // `a`.
  write_bytes(a, "changed after the watch moved on");
  write_bytes(b, "b changed too");
  EXPECT_EQ(polls(2), std::vector<Json>{changed(b, b)});
}

TEST_F(WatchFile, TheHostsOwnWriteGivesAnEventWithTheWrittenTime) {
  watch(a);
  const Json stat = ok("fs_write", {{"path", a.string()}, {"content", "written by the host"}});
  const auto events = polls(2);
  ASSERT_EQ(events.size(), 1u);
  // The reply to `fs_write` and the event carry the same time and size, so a receiver can match
  // the two.
  EXPECT_EQ(events[0]["mtime"], stat["mtime"]);
  EXPECT_EQ(events[0]["size"], stat["size"]);
}

TEST_F(WatchFile, EventNamesTheCanonicalPath) {
  fs::create_symlink(a, dir / "link.md");
  watch(dir / "link.md");
  write_bytes(a, "through the link");
  const auto events = polls(1);
  ASSERT_EQ(events.size(), 1u);
  // Holds only while `dir` itself is free of links, since the whole path is compared.
  EXPECT_EQ(events[0]["path"], a.string());
}

TEST_F(WatchFile, RefusedPathLeavesThePreviousWatchRunning) {
  const fs::path outside = fs::temp_directory_path();
  const std::string missing = (dir / "missing.md").string();
  watch(a);
  // Read before the refused calls: an unchanged generation and path show that neither refusal
  // touched the running watch.
  const uint64_t generation = states.get<WatchState>().generation();
  const Json not_found = error("watch_file", {{"path", missing}});
  EXPECT_EQ(not_found["code"], "not_found");
  EXPECT_EQ(not_found["vars"], Json({{"path", missing}}));
  EXPECT_EQ(error("watch_file", {{"path", outside.string()}})["code"], "not_permitted");
  EXPECT_EQ(states.get<WatchState>().generation(), generation);
  EXPECT_EQ(states.get<WatchState>().path(), a.string());
  write_bytes(a, "still watched");
  EXPECT_EQ(polls(1), std::vector<Json>{changed(a, a)});
}

TEST_F(WatchFile, UnwatchStopsTheThreadAndIsHarmlessTwice) {
  watch(a);
  EXPECT_TRUE(clock->await_waiting(1));
  EXPECT_EQ(ok("unwatch_file", Json::object()), nullptr);
  // With no watch left, the command still answers null instead of an error.
  EXPECT_EQ(ok("unwatch_file", Json::object()), nullptr);
  EXPECT_EQ(states.get<WatchState>().path(), std::nullopt);
  write_bytes(a, "nobody is looking");
  EXPECT_TRUE(watcher_threads_become(0));
  EXPECT_EQ(clock->waiting(), 0u);
  EXPECT_TRUE(sink.payloads().empty());
}

TEST_F(WatchFile, NothingChangedMeansNoEvents) {
  watch(a);
  // Rewriting the same size and time between two polls is no observable change.
  struct stat info;
  ASSERT_EQ(::stat(a.c_str(), &info), 0);
  // "a" and "A" are both one byte, so with the old time restored only the content differs, and
  // content alone raises no event.
  write_bytes(a, "A");
  set_mtime(a, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  EXPECT_TRUE(polls(3).empty());
}

TEST_F(WatchFile, HostGoneMeansNoWatcherThreadLeft) {
  {
    StateRegistry gone;
    register_states(gone);
    HostContext short_lived{gone, sink, clock};
    Dispatcher other;
    register_commands(other, short_lived);
    hand_over(gone, {{"path", dir.string()}});
    other.call("authorize_path", {{"path", dir.string()}});
    ASSERT_TRUE(other.call("watch_file", {{"path", a.string()}}).ok());
    EXPECT_TRUE(clock->await_waiting(1));
  }
  // Joined on the way out: nothing is left waiting for its next poll.
  EXPECT_EQ(watcher_threads(), 0u);
  EXPECT_EQ(clock->waiting(), 0u);
}

// What happened, in order, across threads.
class OrderLog {
 public:
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(what));
  }
  // Returns a copy made under the lock, so the caller can read it while other threads still add
  // entries.
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// An event channel that holds each delivery until the test lets it go, and
// counts deliveries that end after it has been torn down.
class HeldSink : public EventSink {
 public:
  // The log is shared because the destructor writes to it and the test reads it after the sink is
  // gone.
  explicit HeldSink(std::shared_ptr<OrderLog> log) : log_(std::move(log)) {}
  ~HeldSink() override { log_->add("sink gone"); }

  void emit(const std::string&, Json) override {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    // Waiting gives up the mutex, which lets `release` set the flag. The flag stays set, so a
    // release that comes first is not lost and later deliveries pass straight through.
    changed_.wait(lock, [&] { return released_; });
    log_->add("emit returned");
  }

  bool await_entered() {
    std::unique_lock lock(mutex_);
    // The time limit turns a poll that never emits into a failed assertion instead of a hang.
    return changed_.wait_for(lock, 20s, [&] { return entered_; });
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::shared_ptr<OrderLog> log_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

TEST_F(WatchFile, TearingTheHostDownWaitsForAPollThatIsEmitting) {
  auto log = std::make_shared<OrderLog>();
  auto held = std::make_unique<HeldSink>(log);
  HeldSink* channel = held.get();
  StateRegistry host_states;
  register_states(host_states);
  auto host = std::make_unique<HostContext>(host_states, *held, clock);
  Dispatcher host_dispatcher;
  register_commands(host_dispatcher, *host);
  hand_over(host_states, {{"path", dir.string()}});
  ASSERT_TRUE(host_dispatcher.call("authorize_path", {{"path", dir.string()}}).ok());
  ASSERT_TRUE(host_dispatcher.call("watch_file", {{"path", a.string()}}).ok());
  write_bytes(a, "changed while the host shuts down");

  // The poll sees the change and is inside the event channel when the host
  // is torn down on another thread, in the application's order: the
  // context, then the channel it emits into.
  ASSERT_TRUE(clock->tick());
  ASSERT_TRUE(channel->await_entered());
  std::promise<void> tearing_down;
  std::thread teardown([&] {
    // Tells only that the teardown thread is running, not that `reset` is already waiting. The
    // expected order has to hold in either case.
    tearing_down.set_value();
    host.reset();
    log->add("host gone");
    held.reset();
  });
  tearing_down.get_future().wait();
  channel->release();
  teardown.join();

  // "emit returned" ahead of "host gone" shows that destroying the context waited for the
  // delivery, and only then may the sink go.
  EXPECT_EQ(log->entries(), (std::vector<std::string>{"emit returned", "host gone", "sink gone"}));
  EXPECT_EQ(watcher_threads(), 0u);
}

TEST(WatchFileRealTime, AnOutsideChangeIsReportedOnTheRealClock) {
  std::string pattern = (fs::temp_directory_path() / "zarvel-watch-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // Events name the canonical path, so the expected one must be canonical too, even if the
  // temporary folder is reached through a link.
  const fs::path folder = fs::canonical(pattern);
  const fs::path file = folder / "a.md";
  write_bytes(file, "a");
  RecordingSink events;
  StateRegistry states;
  register_states(states);
  {
    HostContext context{states, events};
    Dispatcher dispatcher;
    register_commands(dispatcher, context);
    hand_over(states, {{"path", folder.string()}});
    ASSERT_TRUE(dispatcher.call("authorize_path", {{"path", folder.string()}}).ok());
    ASSERT_TRUE(dispatcher.call("watch_file", {{"path", file.string()}}).ok());
    // The size grows from 1 to 25 bytes, so the change shows even if both writes get the same
    // timestamp.
    write_bytes(file, "changed on the real clock");
    const auto got = events.wait_for(1, kRealEventWait);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], changed(file, file));
  }
  // Runs after the inner scope has destroyed the context, so removing the file cannot reach a live
  // watcher.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zarvel::testing

namespace zarvel::testing {
namespace {

// Adds nothing to the fixture; the separate suite name lets a test filter pick this test out.
class WatchFileSpawn : public WatchFile {};

TEST_F(WatchFileSpawn, ThreadThatCannotStartIsAnIoErrorAndNothingIsWatched) {
  const std::string kNoResources = "Resource temporarily unavailable (os error 11)";
  // The lambda reports through its Json result, and the checks are made on that result afterwards.
  // "unavailable" leads to a skip, "childError" to a failure in the preparation.
  const Json seen = in_child([&]() -> Json {
    if (!call("watch_file", {{"path", a.string()}}).ok()) return {{"childError", "watch A"}};
    const Json reply = without_room_for_threads([&] {
      return Json(call("watch_file", {{"path", b.string()}}).value);
    });
    if (reply.contains("unavailable")) return reply;
    // `a` was being watched before the failed call for `b`. The null expected here means the
    // failure leaves no watch at all, not the earlier one.
    const auto path = states.get<WatchState>().path();
    return {{"reply", reply}, {"watching", path ? Json(*path) : Json(nullptr)}};
  });
  if (seen.contains("unavailable")) GTEST_SKIP() << seen["unavailable"].get<std::string>();
  ASSERT_FALSE(seen.contains("childError")) << seen.dump();
  EXPECT_EQ(
      without_message(seen["reply"]),
      Json({{"code", "io"}, {"vars", {{"operation", "spawnWatch"}, {"detail", kNoResources}}}}));
  EXPECT_EQ(seen["watching"], nullptr);
}

}  // namespace
}  // namespace zarvel::testing
