// fs_read and fs_write of 1 MB and 20 MB documents through the dispatcher,
// against references measured in the same run on the same bytes:
//   read:  `cat FILE` with its output collected in memory (and, stricter,
//          a plain read() loop in this process);
//   write: a plain write + fsync + close + rename of a temporary file (and,
//          for information, the same followed by the folder's fsync).
// Each figure is the median of interleaved repetitions.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/fs/path_authorization.h"
#include "lib/host_context.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct NullSink : zarvel::EventSink {
  void emit(const std::string&, zarvel::Json) override {}
};

// Markdown-like text, mostly ASCII with some Chinese, as real notes are.
std::string document(size_t size) {
  const std::string line = "- 列表项 with **bold**, `code` and a [link](https://example.org/x).\n";
  std::string out;
  out.reserve(size + line.size());
  for (int n = 0; out.size() < size; ++n) {
    out += n % 20 == 0 ? "\n## 第 " + std::to_string(n) + " 节 Section\n\n" : line;
  }
  out.resize(size);
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
  if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  return out;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "write fixture");
  std::fclose(f);
}

std::string cat_into_memory(const std::string& path) {
  int out[2];
  check(::pipe(out) == 0, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid;
  check(posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0, "spawn cat");
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string bytes;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  ::close(out[0]);
  int status;
  ::waitpid(pid, &status, 0);
  return bytes;
}

std::string plain_read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::string bytes;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  ::close(fd);
  return bytes;
}

void sync_folder_of(const std::string& path) {
  const int fd = ::open(path.substr(0, path.find_last_of('/')).c_str(), O_RDONLY | O_DIRECTORY);
  check(fd >= 0 && ::fsync(fd) == 0, "folder fsync");
  ::close(fd);
}

void plain_replace(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".plain.tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
        "plain write");
  check(::fsync(fd) == 0 && ::close(fd) == 0, "plain fsync");
  check(::rename(temp.c_str(), path.c_str()) == 0, "plain rename");
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs the candidates in turn, `rounds` times, and returns each one's median in
// ms.
std::vector<double> measure(int rounds, const std::vector<std::function<void()>>& candidates) {
  std::vector<std::vector<double>> times(candidates.size());
  for (auto& run : candidates) run();  // warm caches and code paths
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      const auto start = Clock::now();
      candidates[i]();
      times[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(median(t));
  return medians;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];

  zarvel::StateRegistry states;
  zarvel::register_states(states);
  NullSink sink;
  zarvel::HostContext context{states, sink};
  zarvel::Dispatcher dispatcher;
  zarvel::register_commands(dispatcher, context);
  // The work folder is handed over as one given on the command line or chosen in a dialog: the
  // page may declare only what it was handed.
  zarvel::hand_to_page(states.get<zarvel::AllowedPaths>(), work);
  check(dispatcher.call("authorize_path", {{"path", work}}).ok(), "authorize");

  bool within_target = true;
  std::printf("%-30s %10s %12s %8s\n", "case", "host ms", "reference ms", "ratio");
  for (const size_t size : {size_t{1} << 20, size_t{20} << 20}) {
    const int rounds = size > (8u << 20) ? 9 : 25;
    const std::string label = std::to_string(size >> 20) + " MB";
    const std::string bytes = document(size);
    const std::string path = work + "/doc-" + std::to_string(size >> 20) + "mb.md";
    write_file(path, bytes);

    const zarvel::Json read_args = {{"path", path}};
    auto host_read = [&] {
      auto reply = dispatcher.call("fs_read", read_args);
      check(reply.ok() && reply.value["size"] == bytes.size(), "fs_read");
    };
    auto cat_read = [&] { check(cat_into_memory(path).size() == bytes.size(), "cat"); };
    auto raw_read = [&] { check(plain_read(path).size() == bytes.size(), "read"); };
    const auto reads = measure(rounds, {host_read, cat_read, raw_read});

    const std::string plain_path = work + "/plain-" + std::to_string(size >> 20) + "mb.md";
    const zarvel::Json write_args = {{"path", path}, {"content", bytes}};
    auto host_write = [&] { check(dispatcher.call("fs_write", write_args).ok(), "fs_write"); };
    auto plain_write = [&] { plain_replace(plain_path, bytes); };
    // The host also flushes the folder so that the rename survives a power cut.
    auto durable_write = [&] {
      plain_replace(plain_path, bytes);
      sync_folder_of(plain_path);
    };
    const auto writes = measure(rounds, {host_write, plain_write, durable_write});

    auto row = [&](const std::string& name, double host, double reference, bool target) {
      const double ratio = host / reference;
      std::printf("%-30s %10.2f %12.2f %7.2fx%s\n", name.c_str(), host, reference, ratio,
                  target ? (ratio <= 1.2 ? "" : "  (over 1.2x)") : "  (informative)");
      if (target && ratio > 1.2) within_target = false;
    };
    row("fs_read " + label + " vs cat", reads[0], reads[1], true);
    row("fs_read " + label + " vs read", reads[0], reads[2], false);
    row("fs_write " + label, writes[0], writes[1], true);
    row("fs_write " + label + " vs +dirsync", writes[0], writes[2], false);
  }
  std::printf(
      "target: fs_read vs cat and fs_write vs write+fsync+rename at "
      "most 1.2x: %s\n",
      within_target ? "met" : "NOT met");
  return 0;
}
