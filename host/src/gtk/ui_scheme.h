#pragma once

#include <webkit2/webkit2.h>

namespace zarvel::gtk {

// Serves the UI embedded in the executable from zarvel://app/ under the
// content-security policy.
void register_ui_scheme(WebKitWebContext* context);

// True when the page's address is the embedded UI, the only page the bridge serves.
bool is_ui_address(const char* uri);

}  // namespace zarvel::gtk
