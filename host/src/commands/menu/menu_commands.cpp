/*
 * Keeps the page's menu settings in shared state and asks for a rebuild after each change. A
 * command decodes its arguments, replaces one state under that state's own mutex, releases it and
 * then requests the rebuild. current_menu_inputs is the reading side: it copies the four states
 * into one value that can be used without locks.
 */
#include "commands/menu/menu_commands.h"

namespace zarvel {
namespace {

// The arguments' shapes were checked against the protocol list before the
// command ran, so the records can be read without further checks.
std::vector<MenuRecentItem> decode_recent(const Args& args) {
  std::vector<MenuRecentItem> items;
  for (const Json& item : args.value("items"))
    items.push_back({item["id"].get<std::string>(), item["label"].get<std::string>()});
  return items;
}

std::map<std::string, std::optional<std::string>> decode_accelerators(const Args& args) {
  std::map<std::string, std::optional<std::string>> out;
  const Json& value = args.value("accelerators");
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it->is_null()) {
      // A null is kept as an entry without a value, so it stays distinct from a key that was not
      // sent.
      out[it.key()] = std::nullopt;
    } else {
      out[it.key()] = it->get<std::string>();
    }
  }
  return out;
}

}  // namespace

// The locks are taken one after another and never nested, so no lock order has to be kept. Each
// part is consistent in itself, but a command running in between can make one part newer than
// another.
MenuInputs current_menu_inputs(const StateRegistry& states) {
  MenuInputs inputs;
  {
    auto& labels = states.get<MenuLabels>();
    std::lock_guard lock(labels.mutex);
    inputs.labels = labels.labels;
  }
  {
    auto& checked = states.get<MenuChecked>();
    std::lock_guard lock(checked.mutex);
    inputs.checked = checked.ids;
  }
  {
    auto& recent = states.get<MenuRecent>();
    std::lock_guard lock(recent.mutex);
    inputs.recent = recent.items;
  }
  {
    auto& accelerators = states.get<MenuAccelerators>();
    std::lock_guard lock(accelerators.mutex);
    inputs.accelerators = accelerators.accelerators;
  }
  return inputs;
}

void register_menu_commands(Dispatcher& dispatcher, HostContext& context) {
  // Each command answers as soon as the rebuild is queued; how the rebuild
  // went is only written to the error stream.
  auto rebuild = [&context]() {
    // Without a menu there is nothing to rebuild, and the command still succeeds. A refused
    // request is reported as a rejection, but the stored state is already changed and is not
    // rolled back.
    if (context.menu && !context.menu->request_rebuild())
      return Reply::rejection("无法把菜单重建交给主线程");
    return Reply::result(nullptr);
  };
  StateRegistry& states = context.states;

  // The handlers hold their own copy of `rebuild`, since the local one ends with this function;
  // the context it refers to must outlive them.
  dispatcher.add(protocol::command::kSetMenuLabels, [&states, rebuild](const Args& args) {
    auto decoded = args.text_map("labels");
    auto& state = states.get<MenuLabels>();
    {
      std::lock_guard lock(state.mutex);
      // The whole map is replaced, so labels left out of the message are gone.
      state.labels = std::map<std::string, std::string>(decoded.begin(), decoded.end());
    }
    return rebuild();
  });
  dispatcher.add(protocol::command::kSetMenuChecked, [&states, rebuild](const Args& args) {
    auto ids = args.text_list("checked");
    auto& state = states.get<MenuChecked>();
    {
      std::lock_guard lock(state.mutex);
      // The set drops duplicates and the order in which the ids were sent.
      state.ids = std::set<std::string>(ids.begin(), ids.end());
    }
    return rebuild();
  });
  dispatcher.add(protocol::command::kSetMenuRecent, [&states, rebuild](const Args& args) {
    auto items = decode_recent(args);
    auto& state = states.get<MenuRecent>();
    {
      std::lock_guard lock(state.mutex);
      // Decoding was done before the lock was taken, so the mutex is held only for this move.
      state.items = std::move(items);
    }
    return rebuild();
  });
  dispatcher.add(protocol::command::kSetMenuAccelerators, [&states, rebuild](const Args& args) {
    auto accelerators = decode_accelerators(args);
    auto& state = states.get<MenuAccelerators>();
    {
      std::lock_guard lock(state.mutex);
      state.accelerators = std::move(accelerators);
    }
    // The lock is released by now, so a rebuild that reads the state finds the new value and does
    // not wait for this handler.
    return rebuild();
  });
}

}  // namespace zarvel
