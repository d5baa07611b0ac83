// Content search and folder scan through the dispatcher, against references
// measured in the same run on the same trees, with a warm page cache:
//   search_content over 5000 files / 200 MB  vs  `grep -rFc NEEDLE TREE`;
//   time from the command to the first streamed hit and to the final batch;
//   search_dir over a 2000-file tree          vs  `find TREE -name '*.md'`.
// Each figure is the median of interleaved repetitions.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/fs/path_authorization.h"
#include "lib/host_context.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char *kNeedle = "quokkasighting";
constexpr int kFiles = 5000;
constexpr size_t kFileSize = 40 * 1000; // 5000 x 40 kB = 200 MB

void check(bool ok, const char *what) {
  if (!ok)
    throw std::runtime_error(what);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

// Notes-like text, mostly ASCII with some Chinese; every 50th file holds the
// needle once, so the search reads the whole tree without meeting the hit cap.
std::string note(int n, size_t size) {
  const std::string lines[] = {
      "- 列表项 with **bold**, `code` and a [link](https://example.org/x).\n",
      "Plain prose about the garden, the weather and what happened on "
      "Tuesday.\n",
      "| 名称 | value | 备注 |\n",
  };
  std::string out;
  out.reserve(size + 128);
  for (int line = 0; out.size() < size; ++line) {
    if (line % 25 == 0)
      out += "\n## 第 " + std::to_string(line) + " 节 Section " +
             std::to_string(n) + "\n\n";
    if (n % 50 == 0 && line == 300)
      out += std::string("Saw a ") + kNeedle + " today.\n";
    out += lines[(line + n) % 3];
  }
  out.resize(size);
  while (!out.empty() &&
         (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
    out.pop_back();
  if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
    out.pop_back();
  return out;
}

void write_file(const fs::path &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  check(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(),
        "write fixture");
  std::fclose(f);
}

// Runs a program with its output discarded and waits for it.
void run_quietly(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char *> argv;
  for (auto &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  check(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) ==
            0,
        "spawn");
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  check(::waitpid(pid, &status, 0) == pid, "wait");
  // grep answers 1 for files without a hit; only a signal or 2 is a failure.
  check(WIFEXITED(status) && WEXITSTATUS(status) < 2,
        "reference program failed");
}

// Times the batches of the one search in flight.
class TimingSink : public zarvel::EventSink {
public:
  void begin() {
    std::lock_guard lock(mutex_);
    start_ = Clock::now();
    first_hit_.reset();
    done_.reset();
    matches_ = 0;
  }

  void emit(const std::string &, zarvel::Json payload) override {
    std::lock_guard lock(mutex_);
    matches_ += payload["matches"].size();
    if (!first_hit_ && !payload["matches"].empty())
      first_hit_ = ms_since(start_);
    if (payload["done"] == true) {
      done_ = ms_since(start_);
      scanned_ = payload["scanned"];
      finished_.notify_all();
    }
  }

  struct Run {
    double first_hit, done;
    size_t matches, scanned;
  };
  Run wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_.has_value(); });
    return {first_hit_.value_or(-1), *done_, matches_, scanned_};
  }

private:
  std::mutex mutex_;
  std::condition_variable finished_;
  Clock::time_point start_;
  std::optional<double> first_hit_, done_;
  size_t matches_ = 0, scanned_ = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path work = fs::canonical(argv[1]);
  const fs::path tree = work / "notes";
  const fs::path scan_tree = work / "scan";

  // 50 folders of 100 notes, two levels deep.
  size_t bytes = 0;
  for (int n = 0; n < kFiles; ++n) {
    const fs::path folder = tree / ("area" + std::to_string(n / 500)) /
                            ("topic" + std::to_string(n / 100));
    fs::create_directories(folder);
    const std::string text = note(n, kFileSize);
    bytes += text.size();
    write_file(folder / ("note" + std::to_string(n) + ".md"), text);
  }
  // 2000 small files, half of them Markdown, four levels deep.
  for (int n = 0; n < 2000; ++n) {
    const fs::path folder = scan_tree / ("a" + std::to_string(n % 5)) /
                            ("b" + std::to_string(n % 7)) /
                            ("c" + std::to_string(n % 3));
    fs::create_directories(folder);
    write_file(folder / ("f" + std::to_string(n) + (n % 2 ? ".md" : ".png")),
               "x");
  }

  zarvel::StateRegistry states;
  zarvel::register_states(states);
  TimingSink sink;
  zarvel::HostContext context{states, sink};
  zarvel::Dispatcher dispatcher;
  zarvel::register_commands(dispatcher, context);
  // The work folder is handed over as one given on the command line or chosen
  // in a dialog: the page may declare only what it was handed.
  zarvel::hand_to_page(states.get<zarvel::AllowedPaths>(), work.string());
  check(dispatcher.call("authorize_path", {{"path", work.string()}}).ok(),
        "authorize");

  uint64_t id = 0;
  auto host_search = [&](bool case_sensitive) {
    sink.begin();
    check(dispatcher
              .call("search_content", {{"id", ++id},
                                       {"root", tree.string()},
                                       {"query", kNeedle},
                                       {"caseSensitive", case_sensitive}})
              .ok(),
          "search_content");
    const auto run = sink.wait();
    check(run.matches == kFiles / 50 && run.scanned == kFiles,
          "search found every hit");
    return run;
  };
  auto grep = [&] { run_quietly({"grep", "-rFc", kNeedle, tree.string()}); };

  // Warm the page cache and the code paths.
  grep();
  host_search(true);
  host_search(false);

  constexpr int kRounds = 9;
  std::vector<double> grep_ms, exact_ms, fold_ms, first_ms;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    grep();
    grep_ms.push_back(ms_since(start));
    const auto exact = host_search(true);
    exact_ms.push_back(exact.done);
    first_ms.push_back(exact.first_hit);
    fold_ms.push_back(host_search(false).done);
  }

  const zarvel::Json scan_args = {{"path", scan_tree.string()},
                                  {"mdOnly", true}};
  std::vector<double> scan_ms, find_ms;
  for (int round = 0; round < 15; ++round) {
    auto start = Clock::now();
    const auto reply = dispatcher.call("search_dir", scan_args);
    scan_ms.push_back(ms_since(start));
    check(reply.ok() && reply.value["files"].size() == 1000, "search_dir");
    start = Clock::now();
    run_quietly({"find", scan_tree.string(), "-name", "*.md"});
    find_ms.push_back(ms_since(start));
  }

  // One folder of 50,000 entries, listed by the host and by `ls -f` (which
  // neither sorts nor stats).
  const fs::path wide = work / "wide";
  fs::create_directories(wide);
  for (int n = 0; n < 50000; ++n)
    write_file(wide / ("note-" + std::to_string(n) + ".md"), "");
  const zarvel::Json wide_args = {{"path", wide.string()}};
  std::vector<double> list_ms, ls_ms;
  for (int round = 0; round < 9; ++round) {
    auto start = Clock::now();
    const auto reply = dispatcher.call("list_dir", wide_args);
    list_ms.push_back(ms_since(start));
    check(reply.ok() && reply.value["entries"].size() == 50000, "list_dir");
    start = Clock::now();
    run_quietly({"ls", "-f", wide.string()});
    ls_ms.push_back(ms_since(start));
  }

  const double mb = static_cast<double>(bytes) / 1e6;
  const double grep_rate = mb / (median(grep_ms) / 1000);
  const double exact_rate = mb / (median(exact_ms) / 1000);
  const double fold_rate = mb / (median(fold_ms) / 1000);
  std::printf(
      "tree: %d files, %.1f MB; medians of %d rounds, warm page cache\n",
      kFiles, mb, kRounds);
  std::printf("%-44s %9s %9s %7s\n", "case", "ms", "MB/s", "vs grep");
  std::printf("%-44s %9.1f %9.0f %7s\n", "grep -rFc", median(grep_ms),
              grep_rate, "1.00x");
  std::printf("%-44s %9.1f %9.0f %6.2fx\n", "search_content, case-sensitive",
              median(exact_ms), exact_rate, exact_rate / grep_rate);
  std::printf("%-44s %9.1f %9.0f %6.2fx  (informative)\n",
              "search_content, ignoring case", median(fold_ms), fold_rate,
              fold_rate / grep_rate);
  std::printf("%-44s %9.1f\n", "time to the first streamed hit",
              median(first_ms));
  std::printf("%-44s %9.2f %9s %6.2fx\n", "search_dir, 2000 entries (mdOnly)",
              median(scan_ms), "", median(find_ms) / median(scan_ms));
  std::printf("%-44s %9.2f\n", "find -name '*.md', same tree", median(find_ms));
  std::printf("%-44s %9.2f %9s %6.2fx  (informative)\n",
              "list_dir, 50,000 entries", median(list_ms), "",
              median(ls_ms) / median(list_ms));
  std::printf("%-44s %9.2f\n", "ls -f, same folder", median(ls_ms));
  const bool met = exact_rate >= 0.5 * grep_rate;
  std::printf(
      "target: case-sensitive search at least 0.5x grep's throughput: %s\n",
      met ? "met" : "NOT met");
  return 0;
}
