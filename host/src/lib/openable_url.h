#pragma once

#include <optional>
#include <string>

namespace zarvel {

// The form of `url` that may be handed to the system's default handler, or
// the reason it may not. Only http, https and mailto addresses leave the
// program: anything else could start a program or open a local file. An
// address with a control character is refused whole (the system would cut it
// at a NUL and open a different address), and the `attach` parameters of a
// mail address (any parameter whose name starts with "attach", in any case,
// percent-encoded or not) are dropped, since they would attach local files.
struct OpenableUrl {
  std::optional<std::string> url;
  std::string refusal;
};
OpenableUrl openable_url(const std::string& url);

}  // namespace zarvel
