/*
 * Builds the error records that failing commands return. Each factory names a code and its
 * placeholder values; make cleans the values, takes the code's message template from the protocol
 * list and fills it in. The record keeps both the finished message and the separate values, and
 * to_json writes both out for the page. The code's name, text and placeholders all come from the
 * one entry that error_code_spec picks.
 */
#include "core/host_error.h"

#include <algorithm>
#include <system_error>

#include "core/utf8.h"

namespace zarvel {
namespace {

// Fills "{name}" placeholders of a template in one pass, so a value that
// itself looks like a placeholder is never expanded again.
std::string fill(std::string_view pattern,
                 const std::vector<std::pair<std::string, std::string>>& vars) {
  // Everything before i is already copied or replaced, and i jumps past each closing brace, so
  // inserted values are not scanned. With path = "{size}" and size = "9", the pattern "{path}:
  // {size}" gives "{size}: 9".
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t open = pattern.find('{', i);
    const size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    // No further complete placeholder: the loop ends and the rest, including a lone opening brace,
    // is copied as it stands after the loop.
    if (close == std::string_view::npos) break;
    out.append(pattern.substr(i, open - i));
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    auto found = std::find_if(vars.begin(), vars.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found != vars.end()) {
      out += found->second;
    } else {
      // A name without a value stays in the text with its braces.
      out.append(pattern.substr(open, close - open + 1));
    }
    i = close + 1;
  }
  out.append(pattern.substr(std::min(i, pattern.size())));
  return out;
}

// The record with the list's host text for the code, filled with the values.
HostError make(ErrorCode code, std::vector<std::pair<std::string, std::string>> vars) {
  // Paths and system texts may hold arbitrary bytes. They are cleaned before filling, so the
  // message and the values in vars show the same valid text.
  for (auto& entry : vars) entry.second = to_valid_utf8(entry.second);
  // The members of a braced list are initialised from left to right, so fill reads vars before the
  // last member moves them away. Reordering the members of HostError would need care here.
  HostError error{code, fill(error_code_spec(code).message, vars), std::nullopt, std::move(vars)};
  return error;
}

HostError with_path(ErrorCode code, std::string_view path) {
  return make(code, {{"path", std::string(path)}});
}

}  // namespace

const protocol::ErrorCodeSpec& error_code_spec(ErrorCode code) {
  using namespace protocol::error_code;
  switch (code) {
    case ErrorCode::NotFound:
      return kNotFound;
    case ErrorCode::NotPermitted:
      return kNotPermitted;
    case ErrorCode::NotAFile:
      return kNotAFile;
    case ErrorCode::InvalidUtf8:
      return kInvalidUtf8;
    case ErrorCode::Conflict:
      return kConflict;
    case ErrorCode::TooLarge:
      return kTooLarge;
    case ErrorCode::UnsupportedImage:
      return kUnsupportedImage;
    case ErrorCode::UnsupportedModel:
      return kUnsupportedModel;
    case ErrorCode::Io:
      return kIo;
  }
  // Reached only for a value that is none of the enumerators; it is then reported as a general io
  // error.
  return kIo;
}

std::string_view error_code_name(ErrorCode code) { return error_code_spec(code).code; }

std::span<const std::string_view> io_operations() { return protocol::kIoOperations; }

Json HostError::to_json() const {
  Json out = Json::object();
  out["code"] = std::string(error_code_name(code));
  out["message"] = message;
  // The member is left out, not written as null, unless a conflict carries the time.
  if (code == ErrorCode::Conflict && actual_mtime) out["actualMtime"] = *actual_mtime;
  Json var_object = Json::object();
  // Json keeps insertion order, so the page receives the values in the order the factory listed
  // them.
  for (const auto& [name, value] : vars) var_object[name] = value;
  out["vars"] = std::move(var_object);
  return out;
}

HostError HostError::not_found(std::string_view path) {
  return with_path(ErrorCode::NotFound, path);
}

HostError HostError::not_permitted(std::string_view path) {
  return with_path(ErrorCode::NotPermitted, path);
}

HostError HostError::not_a_file(std::string_view path) {
  return with_path(ErrorCode::NotAFile, path);
}

HostError HostError::invalid_utf8(std::string_view path) {
  return with_path(ErrorCode::InvalidUtf8, path);
}

HostError HostError::conflict(int64_t expected, int64_t actual) {
  HostError error = make(ErrorCode::Conflict, {{"expected", std::to_string(expected)},
                                               {"actual", std::to_string(actual)}});
  // The same number is already in vars as text for the message; this one stays a number and
  // becomes actualMtime in the JSON.
  error.actual_mtime = actual;
  return error;
}

HostError HostError::too_large(std::string_view path, uint64_t size, uint64_t limit) {
  return make(ErrorCode::TooLarge, {{"path", std::string(path)},
                                    {"size", std::to_string(size)},
                                    {"limit", std::to_string(limit)}});
}

HostError HostError::unsupported_image(std::string_view path) {
  return with_path(ErrorCode::UnsupportedImage, path);
}

HostError HostError::unsupported_model(std::string_view path) {
  return with_path(ErrorCode::UnsupportedModel, path);
}

HostError HostError::io(std::string_view operation, std::string_view detail) {
  return make(ErrorCode::Io,
              {{"operation", std::string(operation)}, {"detail", std::string(detail)}});
}

std::string system_error_detail(int error_number) {
  // generic_category is thread-safe, unlike strerror; the watcher reports from its own thread.
  return std::generic_category().message(error_number) + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace zarvel
