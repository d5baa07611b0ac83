#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "core/dispatcher.h"

namespace zarvel::gtk {

// The form of `url` that may be handed to the system's default handler, or
// the reason it may not. Only http, https and mailto addresses leave the
// program: anything else could start a program or open a local file. An
// address with a control character is refused whole (the system would cut it
// at a NUL and open a different address), and the `attach` parameters of a
// mail address are dropped, since they would attach local files to a mail.
struct OpenableUrl {
  std::optional<std::string> url;
  std::string refusal;
};
OpenableUrl openable_url(const std::string& url);

// Opens a URI with its default handler and answers when the launch is done.
void launch_uri(const std::string& uri, GtkWindow* window, Respond respond);

}  // namespace zarvel::gtk
