#include "core/args.h"

#include <cstdint>

namespace zarvel {
namespace {

std::string invalid_type(const Json& value, const char* expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + expected;
}

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Args::Args(std::string command, const Json& object)
    : command_(std::move(command)), object_(object) {}

const Json* Args::find(const char* key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

const Json& Args::require(const char* key) const {
  const Json* found = find(key);
  if (!found) throw Rejection("command " + command_ + " missing required key " + key);
  return *found;
}

void Args::reject_type(const char* key, const std::string& detail) const {
  throw Rejection(std::string("invalid args `") + key + "` for command `" + command_ +
                  "`: " + detail);
}

std::string Args::text(const char* key) const {
  const Json& value = require(key);
  if (!value.is_string()) reject_type(key, invalid_type(value, "a string"));
  return value.get<std::string>();
}

std::optional<std::string> Args::optional_text(const char* key) const {
  const Json* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) reject_type(key, invalid_type(*value, "a string"));
  return value->get<std::string>();
}

int64_t Args::integer(const char* key) const {
  const Json& value = require(key);
  // Parsed JSON keeps non-negative numbers unsigned; both kinds are integers here.
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) return value.get<int64_t>();
    reject_type(key, "invalid value: integer `" + value.dump() + "`, expected i64");
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  reject_type(key, invalid_type(value, "i64"));
}

std::optional<int64_t> Args::optional_integer(const char* key) const {
  const Json* value = find(key);
  if (!value || value->is_null()) return std::nullopt;
  return integer(key);
}

uint64_t Args::unsigned_integer(const char* key) const {
  const Json& value = require(key);
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer()) {
    if (value.get<int64_t>() >= 0) return value.get<uint64_t>();
    reject_type(key, "invalid value: integer `" + value.dump() + "`, expected u64");
  }
  reject_type(key, invalid_type(value, "u64"));
}

bool Args::boolean(const char* key) const {
  const Json& value = require(key);
  if (!value.is_boolean()) reject_type(key, invalid_type(value, "a boolean"));
  return value.get<bool>();
}

std::vector<std::string> Args::text_list(const char* key) const {
  const Json& value = require(key);
  if (!value.is_array()) reject_type(key, invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  for (const Json& item : value) {
    if (!item.is_string()) reject_type(key, invalid_type(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> Args::text_map(const char* key) const {
  const Json& value = require(key);
  if (!value.is_object()) reject_type(key, invalid_type(value, "a map"));
  std::vector<std::pair<std::string, std::string>> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!it->is_string()) reject_type(key, invalid_type(*it, "a string"));
    out.emplace_back(it.key(), it->get<std::string>());
  }
  return out;
}

const Json& Args::value(const char* key) const { return require(key); }

}  // namespace zarvel
