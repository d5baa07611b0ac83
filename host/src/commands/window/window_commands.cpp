#include "commands/window/window_commands.h"

namespace zarvel {

void register_window_commands(Dispatcher& dispatcher, HostContext& context) {
  dispatcher.add(protocol::command::kSetWindowTheme, [&context](const Args& args) {
    const bool dark = args.boolean("dark");
    // Without a window there is nothing to theme, and that is no failure.
    if (context.window_theme && !context.window_theme->request_theme(dark))
      return Reply::rejection("无法把窗口主题交给主线程");
    return Reply::result(nullptr);
  });
}

}  // namespace zarvel
