#pragma once

// A host with every state object and command registered, working on a fresh
// temporary folder that is removed afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "commands/fs/canonical_path.h"
#include "lib/host_context.h"

namespace zarvel::testing {

namespace fs = std::filesystem;

// Collects events from any thread and lets a test wait for them.
class RecordingSink : public EventSink {
 public:
  void emit(const std::string& name, Json payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(name, std::move(payload));
    changed_.notify_all();
  }

  // Waits until at least `count` events arrived or the time is up.
  std::vector<Json> wait_for(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
    return payloads_locked();
  }

  std::vector<Json> payloads() {
    std::lock_guard lock(mutex_);
    return payloads_locked();
  }

 private:
  std::vector<Json> payloads_locked() const {
    std::vector<Json> out;
    for (const auto& [name, payload] : events_) {
      EXPECT_EQ(name, kEventFsChanged);
      out.push_back(payload);
    }
    return out;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Json>> events_;
};

// Drives polling threads by hand: every wait blocks until the test ticks or
// the thread is asked to stop, so watcher tests never wait for real time.
class ManualClock : public PollClock {
 public:
  bool wait(std::chrono::milliseconds interval, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    intervals_.push_back(interval);
    ++waits_;
    ++waiting_;
    const uint64_t entered = ticks_;
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return ticks_ != entered; });
    --waiting_;
    changed_.notify_all();
    return !stop.stop_requested();
  }

  // Lets the one waiting thread run one poll and waits until it is back in
  // its wait, so whatever that poll emits has been emitted. False when no
  // thread came to wait, or none came back, within the (generous) limit.
  bool poll_once() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kLimit, [&] { return waiting_ > 0; })) return false;
    const uint64_t before = waits_;
    ++ticks_;
    changed_.notify_all();
    return changed_.wait_for(lock, kLimit, [&] { return waits_ > before && waiting_ > 0; });
  }

  // Lets the waiting thread go on without waiting for it to come back.
  bool tick() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kLimit, [&] { return waiting_ > 0; })) return false;
    ++ticks_;
    changed_.notify_all();
    return true;
  }

  // Waits until `count` threads are waiting at once.
  bool await_waiting(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] { return waiting_ == count; });
  }

  size_t waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

  std::vector<std::chrono::milliseconds> intervals() {
    std::lock_guard lock(mutex_);
    return intervals_;
  }

 private:
  static constexpr std::chrono::seconds kLimit{20};
  std::mutex mutex_;
  std::condition_variable_any changed_;
  uint64_t ticks_ = 0;
  uint64_t waits_ = 0;
  size_t waiting_ = 0;
  std::vector<std::chrono::milliseconds> intervals_;
};

inline std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Sets the modification time to the given seconds and nanoseconds.
inline void set_mtime(const fs::path& path, int64_t seconds, long nanos) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = nanos;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Names of the temporary files of atomic writes left anywhere below the folder.
inline std::vector<std::string> temp_leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    const std::string name = it->path().filename().string();
    if (name.find(".mdwriter.tmp") != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

// An error record without its host text: tests check codes and values, and
// the texts are checked once, against the protocol list, in protocol_test.
inline Json without_message(Json record) {
  if (record.is_object()) record.erase("message");
  return record;
}

inline std::string errno_text(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Runs the body in a forked child and returns the JSON it produced. A body
// that cannot set up its fault answers {"unavailable": reason}.
inline Json in_child(const std::function<Json()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return {{"unavailable", errno_text("pipe")}};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string out;
    try {
      out = body().dump();
    } catch (const std::exception& error) {
      out = Json({{"childError", error.what()}}).dump();
    }
    for (size_t done = 0; done < out.size();) {
      const ssize_t put = ::write(channel[1], out.data() + done, out.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  // A child stuck in the kernel (say, on a mount that stopped answering) is
  // killed rather than left to hang the suite.
  std::string text;
  char buffer[4096];
  for (;;) {
    pollfd ready{channel[0], POLLIN, 0};
    if (::poll(&ready, 1, 60000) <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (text.empty()) return {{"childError", "child ended without an answer"}};
  return Json::parse(text);
}

// Calls `body` with no room left in the address space for another thread's
// stack (run it in a forked child: this binds root too). Stacks are asked for
// larger than any a forked child keeps from its parent's threads, so none can
// be reused. Answers {"unavailable": reason} when the limit cannot be set.
inline Json without_room_for_threads(const std::function<Json()>& body) {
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
  Json answer = body();
  ::setrlimit(RLIMIT_AS, &original);
  return answer;
}

// What a dialog answer does before the page declares a path: the host hands
// it to the page, so that the declaration is one the page may make.
inline void hand_over(StateRegistry& states, const Json& args) {
  auto path = args.find("path");
  if (path == args.end() || !path->is_string()) return;
  auto canonical = resolve_for_writing(path->get<std::string>());
  if (auto* resolved = std::get_if<std::string>(&canonical)) {
    states.get<AllowedPaths>().hand(*resolved);
  }
}

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarvel-fs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Canonical from the start, so expected paths compare exactly.
    dir = fs::canonical(pattern);
    register_states(states);
    register_commands(dispatcher, context);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Paths declared here are handed over first, as a dialog would; which
  // declarations need that is tested in declare_path_test.cpp.
  Reply call(const std::string& name, Json args = Json::object()) {
    if (name == "authorize_path") hand_over(states, args);
    return dispatcher.call(name, args);
  }

  Json ok(const std::string& name, Json args) {
    Reply reply = call(name, args);
    EXPECT_EQ(reply.kind, Reply::Kind::Result)
        << name << " " << args.dump() << " -> " << reply.value.dump();
    return reply.value;
  }

  // The error record of a call expected to fail with a HostError.
  Json error(const std::string& name, Json args) {
    Reply reply = call(name, args);
    EXPECT_EQ(reply.kind, Reply::Kind::Error)
        << name << " " << args.dump() << " -> " << reply.value.dump();
    return reply.value;
  }

  void authorize(const fs::path& path) { ok("authorize_path", {{"path", path.string()}}); }

  fs::path dir;
  RecordingSink sink;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  StateRegistry states;
  // After everything it refers to, so it is destroyed (and its threads are
  // joined) first.
  HostContext context{states, sink, clock};
  Dispatcher dispatcher;
};

}  // namespace zarvel::testing
