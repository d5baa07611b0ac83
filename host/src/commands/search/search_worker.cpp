#include "commands/search/search_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "commands/search/search_limits.h"
#include "commands/search/search_walk.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

// Reads a whole file of at most the size limit into `buffer`; false when it
// is too large or cannot be read.
bool read_searchable(const std::string& path, std::string& buffer) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  if (static_cast<uint64_t>(info.st_size) > search_limits::kLargestFile) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte more than expected shows a file that grew past its size.
  buffer.resize(static_cast<size_t>(info.st_size) + 1);
  size_t filled = 0;
  bool ok = true;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
    if (filled == buffer.size()) {
      if (filled > search_limits::kLargestFile) {
        ok = false;
        break;
      }
      buffer.resize(std::min<size_t>(buffer.size() * 2, search_limits::kLargestFile + 1));
    }
  }
  ::close(fd);
  buffer.resize(filled);
  return ok;
}

Json batch(uint64_t id, std::vector<SearchMatch>& pending, uint64_t scanned, bool done,
           bool truncated) {
  Json matches = Json::array();
  for (const SearchMatch& match : pending) matches.push_back(match.to_json());
  pending.clear();
  Json payload = Json::object();
  payload["id"] = id;
  payload["matches"] = std::move(matches);
  payload["scanned"] = scanned;
  payload["done"] = done;
  payload["truncated"] = truncated;
  return payload;
}

}  // namespace

void run_search(const SearchJob& job, const SearchState& state, EventSink& events,
                std::stop_token stop) {
  const auto still_current = [&] { return !stop.stop_requested() && state.is_current(job.id); };
  auto files = walk_search_files(job.root, still_current);
  if (!files) return;

  std::vector<SearchMatch> pending;
  std::string content, fold_buffer;
  uint64_t scanned = 0;
  size_t total = 0;
  for (const std::string& path : files->paths) {
    if (!still_current()) return;
    ++scanned;
    if (read_searchable(path, content) && is_valid_utf8(content)) {
      const size_t before = pending.size();
      find_in_text(content, job.needle, to_valid_utf8(path), search_limits::kMatches - total,
                   still_current, fold_buffer, pending);
      total += pending.size() - before;
    }
    if (total >= search_limits::kMatches) {
      events.emit(kEventSearchResults, batch(job.id, pending, scanned, true, true));
      return;
    }
    if (pending.size() > search_limits::kPendingMatches ||
        scanned % search_limits::kFilesPerBatch == 0) {
      events.emit(kEventSearchResults, batch(job.id, pending, scanned, false, files->truncated));
    }
  }
  events.emit(kEventSearchResults, batch(job.id, pending, scanned, true, files->truncated));
}

}  // namespace zarvel
