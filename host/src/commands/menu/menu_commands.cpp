#include "commands/menu/menu_commands.h"

namespace zarvel {
namespace {

std::vector<MenuRecentItem> decode_recent(const Args& args) {
  const Json& value = args.value("items");
  if (!value.is_array())
    args.reject_type("items",
                     "invalid type: " + describe_json_value(value) + ", expected a sequence");
  std::vector<MenuRecentItem> items;
  for (const Json& item : value) {
    auto id = item.is_object() ? item.find("id") : item.end();
    auto label = item.is_object() ? item.find("label") : item.end();
    if (!item.is_object() || id == item.end() || label == item.end() || !id->is_string() ||
        !label->is_string())
      args.reject_type("items", "invalid type: " + describe_json_value(item) +
                                    ", expected struct RecentMenuItem");
    items.push_back({id->get<std::string>(), label->get<std::string>()});
  }
  return items;
}

std::map<std::string, std::optional<std::string>> decode_accelerators(const Args& args) {
  const Json& value = args.value("accelerators");
  if (!value.is_object())
    args.reject_type("accelerators",
                     "invalid type: " + describe_json_value(value) + ", expected a map");
  std::map<std::string, std::optional<std::string>> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it->is_null()) {
      out[it.key()] = std::nullopt;
    } else if (it->is_string()) {
      out[it.key()] = it->get<std::string>();
    } else {
      args.reject_type("accelerators",
                       "invalid type: " + describe_json_value(*it) + ", expected a string or null");
    }
  }
  return out;
}

}  // namespace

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
    if (context.menu && !context.menu->request_rebuild())
      return Reply::rejection("无法把菜单重建交给主线程");
    return Reply::result(nullptr);
  };
  StateRegistry& states = context.states;

  dispatcher.add("set_menu_labels", [&states, rebuild](const Args& args) {
    auto decoded = args.text_map("labels");
    auto& state = states.get<MenuLabels>();
    {
      std::lock_guard lock(state.mutex);
      state.labels = std::map<std::string, std::string>(decoded.begin(), decoded.end());
    }
    return rebuild();
  });
  dispatcher.add("set_menu_checked", [&states, rebuild](const Args& args) {
    auto ids = args.text_list("checked");
    auto& state = states.get<MenuChecked>();
    {
      std::lock_guard lock(state.mutex);
      state.ids = std::set<std::string>(ids.begin(), ids.end());
    }
    return rebuild();
  });
  dispatcher.add("set_menu_recent", [&states, rebuild](const Args& args) {
    auto items = decode_recent(args);
    auto& state = states.get<MenuRecent>();
    {
      std::lock_guard lock(state.mutex);
      state.items = std::move(items);
    }
    return rebuild();
  });
  dispatcher.add("set_menu_accelerators", [&states, rebuild](const Args& args) {
    auto accelerators = decode_accelerators(args);
    auto& state = states.get<MenuAccelerators>();
    {
      std::lock_guard lock(state.mutex);
      state.accelerators = std::move(accelerators);
    }
    return rebuild();
  });
}

}  // namespace zarvel
