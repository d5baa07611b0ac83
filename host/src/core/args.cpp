#include "core/args.h"

#include <algorithm>

namespace zarvel {
namespace {

const Json kNull = nullptr;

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

Args::Args(const protocol::CallSpec& spec, const Json& object)
    : spec_(spec), command_(spec.name), object_(object) {}

Args Args::decode(const protocol::CallSpec& spec, const Json& object) {
  Args args(spec, object);
  for (const protocol::ArgSpec& arg : spec.args) {
    const std::string key(arg.key);
    const Json* value = nullptr;
    if (object.is_object()) {
      auto found = object.find(key);
      if (found != object.end()) value = &*found;
    }
    if (!value || value->is_null()) {
      if (arg.optional) continue;
      if (!value) throw Rejection("command " + args.command_ + " missing required key " + key);
    }
    if (auto problem = protocol::type_mismatch(*value, arg.type)) {
      throw Rejection("invalid args `" + key + "` for command `" + args.command_ +
                      "`: " + *problem);
    }
  }
  return args;
}

const Json* Args::member(const char* key, std::string_view type, bool optional) const {
  auto declared = std::find_if(spec_.args.begin(), spec_.args.end(),
                               [&](const protocol::ArgSpec& arg) { return arg.key == key; });
  if (declared == spec_.args.end()) {
    throw UndeclaredArgument("command " + command_ + " reads `" + key +
                             "`, which the protocol list does not declare");
  }
  if ((!type.empty() && declared->type != type) || declared->optional != optional) {
    throw UndeclaredArgument("command " + command_ + " reads `" + key + "` as " +
                             std::string(type) + (optional ? " (optional)" : "") +
                             ", but the protocol list declares " + std::string(declared->type) +
                             (declared->optional ? " (optional)" : ""));
  }
  read_.insert(key);
  if (!object_.is_object()) return nullptr;
  auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string Args::text(const char* key) const {
  return member(key, "text", false)->get<std::string>();
}

std::optional<std::string> Args::optional_text(const char* key) const {
  const Json* value = member(key, "text", true);
  if (!value) return std::nullopt;
  return value->get<std::string>();
}

int64_t Args::integer(const char* key) const { return member(key, "int", false)->get<int64_t>(); }

std::optional<int64_t> Args::optional_integer(const char* key) const {
  const Json* value = member(key, "int", true);
  if (!value) return std::nullopt;
  return value->get<int64_t>();
}

uint64_t Args::unsigned_integer(const char* key) const {
  return member(key, "uint", false)->get<uint64_t>();
}

bool Args::boolean(const char* key) const { return member(key, "bool", false)->get<bool>(); }

std::vector<std::string> Args::text_list(const char* key) const {
  std::vector<std::string> out;
  for (const Json& item : *member(key, "list<text>", false)) out.push_back(item.get<std::string>());
  return out;
}

std::vector<std::pair<std::string, std::string>> Args::text_map(const char* key) const {
  std::vector<std::pair<std::string, std::string>> out;
  const Json& value = *member(key, "map<text>", false);
  for (auto it = value.begin(); it != value.end(); ++it) {
    out.emplace_back(it.key(), it->get<std::string>());
  }
  return out;
}

const Json& Args::value(const char* key) const {
  auto declared = std::find_if(spec_.args.begin(), spec_.args.end(),
                               [&](const protocol::ArgSpec& arg) { return arg.key == key; });
  const bool optional = declared != spec_.args.end() && declared->optional;
  const Json* found = member(key, "", optional);
  return found ? *found : kNull;
}

}  // namespace zarvel
