#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/protocol.h"

namespace zarvel {

// A call rejected before its command body ran; carries the page's plain text.
struct Rejection : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A handler that reads an argument the protocol list does not declare for its
// command, or reads it as another type: a fault in the host, not the caller.
struct UndeclaredArgument : std::logic_error {
  using std::logic_error::logic_error;
};

// The arguments of one call, already checked against the protocol list: every
// declared key is present (unless optional) and of its declared type, so the
// accessors cannot fail on the caller's account. Optional arguments treat
// absent and null alike; extra members are ignored.
class Args {
 public:
  // Checks the members in the list's order; the first missing or mistyped one
  // throws a Rejection with the protocol's exact wording.
  static Args decode(const protocol::CallSpec& spec, const Json& object);

  const std::string& command() const { return command_; }
  const protocol::CallSpec& spec() const { return spec_; }

  std::string text(const char* key) const;
  std::optional<std::string> optional_text(const char* key) const;
  int64_t integer(const char* key) const;
  std::optional<int64_t> optional_integer(const char* key) const;
  uint64_t unsigned_integer(const char* key) const;
  bool boolean(const char* key) const;
  std::vector<std::string> text_list(const char* key) const;
  // An object whose members are all texts.
  std::vector<std::pair<std::string, std::string>> text_map(const char* key) const;
  // Any declared value (null for an absent optional one), for records and
  // lists of records the command reads itself.
  const Json& value(const char* key) const;

  // The keys a handler has read so far, for checking handlers against the list.
  const std::set<std::string>& keys_read() const { return read_; }

 private:
  Args(const protocol::CallSpec& spec, const Json& object);
  const Json* member(const char* key, std::string_view type, bool optional) const;

  const protocol::CallSpec& spec_;
  std::string command_;
  const Json& object_;
  mutable std::set<std::string> read_;
};

// How a decoder names a value it did not expect, e.g. `string "abc"` or `integer 5`.
std::string describe_json_value(const Json& value);

}  // namespace zarvel
