#include "lib/startup.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/utf8.h"

namespace zarvel {

bool is_existing_regular_file(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string escaped_name(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

// The page holds paths as text. A name that is not UTF-8 would reach it with
// replacement characters, and reading or saving that text would name another
// file; such a file is refused with a message instead.
bool nameable(const std::string& path) {
  if (is_valid_utf8(path)) return true;
  std::fprintf(stderr, "Zarvel: 文件名不是有效的 UTF-8，无法打开: %s\n",
               escaped_name(path).c_str());
  return false;
}

}  // namespace

std::optional<std::string> file_to_open(const std::vector<std::string>& argv) {
  if (argv.size() < 2 || !is_existing_regular_file(argv[1]) || !nameable(argv[1])) {
    return std::nullopt;
  }
  return argv[1];
}

void store_start_argument(PendingOpen& pending, const std::vector<std::string>& argv) {
  if (auto path = file_to_open(argv)) pending.store(*path);
}

std::optional<std::string> accept_hand_over(PendingOpen& pending, EventSink& events,
                                            const std::vector<std::string>& argv,
                                            const std::string& working_directory) {
  if (argv.size() < 2) return std::nullopt;
  std::string path = argv[1];
  if (!path.empty() && path.front() != '/' && !working_directory.empty()) {
    path = working_directory + (working_directory.back() == '/' ? "" : "/") + path;
  }
  if (!is_existing_regular_file(path) || !nameable(path)) return std::nullopt;
  pending.store(path);
  events.emit(kEventOpenPath, Json(path));
  return path;
}

}  // namespace zarvel
