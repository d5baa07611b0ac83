#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "core/dispatcher.h"
#include "lib/openable_url.h"

namespace zarvel::gtk {

// Opens a URI with its default handler and answers when the launch is done.
void launch_uri(const std::string& uri, GtkWindow* window, Respond respond);

}  // namespace zarvel::gtk
