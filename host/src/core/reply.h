#pragma once

#include <string>
#include <variant>

#include "core/host_error.h"
#include "core/json.h"

namespace zarvel {

// What a command call answers: a result value, a HostError record, or a plain
// text for calls the dispatcher rejects before the command body runs.
struct Reply {
  enum class Kind { Result, Error, Rejection };
  Kind kind;
  Json value;  // the result, the error record, or the rejection text

  static Reply result(Json value) { return {Kind::Result, std::move(value)}; }
  static Reply error(const HostError& error) { return {Kind::Error, error.to_json()}; }
  static Reply rejection(std::string text) { return {Kind::Rejection, Json(std::move(text))}; }

  bool ok() const { return kind == Kind::Result; }
  // The page-side frame: {"ok":true,"value":…} or {"ok":false,"error":…}.
  Json to_frame() const;
};

// A command's own outcome, before it is framed as a reply.
template <typename T>
using Outcome = std::variant<T, HostError>;

}  // namespace zarvel
