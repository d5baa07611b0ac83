/*
 * Looks up protocol entries by name and checks JSON values against the type names the protocol
 * list uses. type_mismatch takes a type name apart from the outside in: the trailing "?", then
 * scalars, then lists and maps, then records. It calls itself for elements and, through
 * check_record, for record fields. The first problem found ends the check and is returned as text.
 */
#include "core/protocol.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "core/args.h"

namespace zarvel::protocol {
namespace {

template <typename List>
const CallSpec* find_in(const List& list, std::string_view name) {
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const CallSpec* spec) { return spec->name == name; });
  return found == list.end() ? nullptr : *found;
}

std::string invalid_type(const Json& value, const char* expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + expected;
}

std::optional<std::string> check_integer(const Json& value, bool is_unsigned) {
  if (is_unsigned) {
    if (value.is_number_unsigned()) return std::nullopt;
    // A signed value can still be non-negative when the JSON was built in code, so its sign
    // decides: 5 passes and -1 gives "invalid value: integer `-1`, expected u64". A float such as
    // 3.0 is an invalid type.
    if (value.is_number_integer()) {
      if (value.get<int64_t>() >= 0) return std::nullopt;
      return "invalid value: integer `" + value.dump() + "`, expected u64";
    }
    return invalid_type(value, "u64");
  }
  // Parsed JSON keeps non-negative numbers unsigned; both kinds are integers here.
  if (value.is_number_unsigned()) {
    // An unsigned value above INT64_MAX, such as 9223372036854775808, would not fit an int64_t.
    if (value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return "invalid value: integer `" + value.dump() + "`, expected i64";
  }
  if (value.is_number_integer()) return std::nullopt;
  return invalid_type(value, "i64");
}

std::optional<std::string> check_record(const Json& value, const RecordSpec& record) {
  if (!value.is_object())
    return invalid_type(value, ("struct " + std::string(record.name)).c_str());
  for (const ArgSpec& field : record.fields) {
    auto member = value.find(std::string(field.key));
    // An optional field may be absent or null. A required one must be present, but a null there
    // goes on to type_mismatch, which accepts it if the field's type ends in "?". Members the
    // record does not list are ignored.
    if (member == value.end() || member->is_null()) {
      if (field.optional) continue;
      if (member == value.end()) return "missing field `" + std::string(field.key) + "`";
    }
    if (auto problem = type_mismatch(*member, field.type)) return problem;
  }
  return std::nullopt;
}

}  // namespace

const CallSpec* find_command(std::string_view name) { return find_in(kCommands, name); }

const CallSpec* find_shell_operation(std::string_view name) {
  return find_in(kShellOperations, name);
}

std::optional<std::string> type_mismatch(const Json& value, std::string_view type) {
  if (type.ends_with('?')) {
    if (value.is_null()) return std::nullopt;
    type.remove_suffix(1);
  }
  if (type == "text") {
    if (value.is_string()) return std::nullopt;
    return invalid_type(value, "a string");
  }
  if (type == "int") return check_integer(value, false);
  if (type == "uint") return check_integer(value, true);
  if (type == "bool") {
    if (value.is_boolean()) return std::nullopt;
    return invalid_type(value, "a boolean");
  }
  // list<T> and map<T>: every element (value) is a T.
  const bool list = type.starts_with("list<");
  if ((list || type.starts_with("map<")) && type.ends_with('>')) {
    if (list ? !value.is_array() : !value.is_object()) {
      return invalid_type(value, list ? "a sequence" : "a map");
    }
    // Takes what lies between the first "<" and the final ">", so nested types stay whole:
    // "list<text?>" has 11 characters with "<" at 4, which gives 5 characters from position 5,
    // "text?".
    const std::string_view item = type.substr(type.find('<') + 1, type.size() - type.find('<') - 2);
    // Iterating over an object yields its values, so the keys of a map are not checked.
    for (const Json& element : value) {
      if (auto problem = type_mismatch(element, item)) return problem;
    }
    return std::nullopt;
  }
  for (const RecordSpec& record : kRecords) {
    if (record.name == type) return check_record(value, record);
  }
  // The generator refuses unknown types, so this is a fault in the host itself.
  throw std::logic_error("protocol type " + std::string(type) + " is not known");
}

}  // namespace zarvel::protocol
