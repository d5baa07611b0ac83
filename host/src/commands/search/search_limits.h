#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvel::search_limits {

inline constexpr size_t kFiles = 5000;
// The root is level 0; subfolders of this level are not entered.
inline constexpr int kDeepestLevel = 8;
inline constexpr uint64_t kLargestFile = 8 * 1024 * 1024;
inline constexpr size_t kMatches = 1000;
inline constexpr size_t kWholeLine = 400;
inline constexpr size_t kContextBefore = 80;
inline constexpr size_t kLinesPerCheck = 256;
// A batch goes out after a file once more than this many matches wait...
inline constexpr size_t kPendingMatches = 15;
// ...or whenever the number of files taken up is a multiple of this.
inline constexpr uint64_t kFilesPerBatch = 40;

}  // namespace zarvel::search_limits
