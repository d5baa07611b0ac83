#include "lib/startup.h"

#include <sys/stat.h>

namespace zarvel {

bool is_existing_regular_file(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> file_to_open(const std::vector<std::string>& argv) {
  if (argv.size() < 2 || !is_existing_regular_file(argv[1])) return std::nullopt;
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
  if (!is_existing_regular_file(path)) return std::nullopt;
  pending.store(path);
  events.emit(kEventOpenPath, Json(path));
  return path;
}

}  // namespace zarvel
