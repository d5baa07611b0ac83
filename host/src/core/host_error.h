#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "protocol/protocol_list.h"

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
// The list's entry for the code: its name, host text and placeholder names.
const protocol::ErrorCodeSpec& error_code_spec(ErrorCode code);

// Operation identifiers carried by `io` errors: zarvel::io_op::kStat and so
// on, from the protocol list.

// Every operation identifier, in the order the protocol lists them.

std::span<const std::string_view> io_operations();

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
