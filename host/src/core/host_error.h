#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace zarvel {

enum class ErrorCode {
  NotFound,
  NotPermitted,
  NotAFile,
  InvalidUtf8,
  Conflict,
  TooLarge,
  UnsupportedImage,
  UnsupportedModel,
  Io,
};

std::string_view error_code_name(ErrorCode code);

// Operation identifiers carried by `io` errors.
namespace io_op {
inline constexpr std::string_view kCanonicalizeParent = "canonicalizeParent";
inline constexpr std::string_view kStat = "stat";
inline constexpr std::string_view kRead = "read";
inline constexpr std::string_view kCreateTemp = "createTemp";
inline constexpr std::string_view kWriteTemp = "writeTemp";
inline constexpr std::string_view kSyncTemp = "syncTemp";
inline constexpr std::string_view kRenameTemp = "renameTemp";
inline constexpr std::string_view kDecodeBase64 = "decodeBase64";
inline constexpr std::string_view kReadDir = "readDir";
inline constexpr std::string_view kReadImage = "readImage";
inline constexpr std::string_view kReadModel = "readModel";
inline constexpr std::string_view kCreateImageDir = "createImageDir";
inline constexpr std::string_view kNameImage = "nameImage";
inline constexpr std::string_view kCreateImageTemp = "createImageTemp";
inline constexpr std::string_view kWriteImageTemp = "writeImageTemp";
inline constexpr std::string_view kSyncImageTemp = "syncImageTemp";
inline constexpr std::string_view kRenameImageTemp = "renameImageTemp";
inline constexpr std::string_view kSpawnWatch = "spawnWatch";
inline constexpr std::string_view kSpawnSearch = "spawnSearch";
inline constexpr std::string_view kReadRecent = "readRecent";
inline constexpr std::string_view kWriteRecent = "writeRecent";
inline constexpr std::string_view kSerializeRecent = "serializeRecent";
inline constexpr std::string_view kCreateConfigDir = "createConfigDir";
inline constexpr std::string_view kResolveConfigDir = "resolveConfigDir";
inline constexpr std::string_view kOpenClipboard = "openClipboard";
inline constexpr std::string_view kReadClipboardImage = "readClipboardImage";
inline constexpr std::string_view kDecodeClipboardImage = "decodeClipboardImage";
inline constexpr std::string_view kWriteClipboardImage = "writeClipboardImage";
inline constexpr std::string_view kExportPdf = "exportPdf";
inline constexpr std::string_view kPrint = "print";
}  // namespace io_op

// Every operation identifier, in the order the protocol lists them.
const std::vector<std::string_view>& io_operations();

// The one error record of every failing file, folder, asset, watch, search,
// recent-list, clipboard and PDF command.
struct HostError {
  ErrorCode code;
  std::string message;
  std::optional<int64_t> actual_mtime;                    // only with Conflict
  std::vector<std::pair<std::string, std::string>> vars;  // in placeholder order

  Json to_json() const;

  static HostError not_found(std::string_view path);
  static HostError not_permitted(std::string_view path);
  static HostError not_a_file(std::string_view path);
  static HostError invalid_utf8(std::string_view path);
  static HostError conflict(int64_t expected, int64_t actual);
  static HostError too_large(std::string_view path, uint64_t size, uint64_t limit);
  static HostError unsupported_image(std::string_view path);
  static HostError unsupported_model(std::string_view path);
  static HostError io(std::string_view operation, std::string_view detail);
};

// The system's text for an errno value, as `io` details carry it.
std::string system_error_detail(int error_number);

}  // namespace zarvel
