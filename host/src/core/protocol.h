#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "protocol/protocol_list.h"

namespace zarvel::protocol {

// The listed command or shell operation of that exact name, or null.
const CallSpec* find_command(std::string_view name);
const CallSpec* find_shell_operation(std::string_view name);

// Why a value does not have the listed type ("invalid type: integer `3`,
// expected a string"), or nothing when it does. Null is accepted only where
// the type ends in "?".
std::optional<std::string> type_mismatch(const Json& value, std::string_view type);

}  // namespace zarvel::protocol
