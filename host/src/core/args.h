#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"

namespace zarvel {

// A call rejected before its command body ran; carries the page's plain text.
struct Rejection : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a command's arguments by key. A missing required key or a value of the
// wrong type throws a Rejection with the protocol's exact wording. Optional
// arguments treat absent and null alike; extra members are ignored.
class Args {
 public:
  Args(std::string command, const Json& object);

  const std::string& command() const { return command_; }

  std::string text(const char* key) const;
  std::optional<std::string> optional_text(const char* key) const;
  int64_t integer(const char* key) const;
  std::optional<int64_t> optional_integer(const char* key) const;
  uint64_t unsigned_integer(const char* key) const;
  bool boolean(const char* key) const;
  std::vector<std::string> text_list(const char* key) const;
  // An object whose members are all texts.
  std::vector<std::pair<std::string, std::string>> text_map(const char* key) const;
  // Any JSON value, for lists of records that the command decodes itself.
  const Json& value(const char* key) const;

  // The wording of a mistyped argument, for commands that decode nested values.
  [[noreturn]] void reject_type(const char* key, const std::string& detail) const;

 private:
  const Json* find(const char* key) const;
  const Json& require(const char* key) const;

  std::string command_;
  const Json& object_;
};

// How a decoder names a value it did not expect, e.g. `string "abc"` or `integer 5`.
std::string describe_json_value(const Json& value);

}  // namespace zarvel
