#include "core/attached_texts.h"

#include <set>

#include "core/utf8.h"

namespace zarvel {

std::string attach_texts(Json& call, std::vector<std::string>& texts) {
  auto listed = call.find("attached");
  if (listed == call.end()) {
    return texts.empty() ? std::string() : "malformed call: texts sent with no names";
  }
  static const std::string kMismatch = "malformed call: attached names do not match the texts";
  if (!listed->is_array() || listed->size() != texts.size()) return kMismatch;
  auto args = call.find("args");
  if (args == call.end() || !args->is_object()) return "malformed call: args is not an object";
  std::set<std::string> names;
  for (const Json& name : *listed) {
    if (!name.is_string() || args->contains(name.get_ref<const std::string&>()) ||
        !names.insert(name.get<std::string>()).second) {
      return kMismatch;
    }
  }
  for (size_t k = 0; k < texts.size(); ++k) {
    (*args)[(*listed)[k].get_ref<const std::string&>()] = std::move(texts[k]);
  }
  call.erase(listed);
  return {};
}

FrameWire frame_wire(bool ok, Json& value) {
  FrameWire wire;
  Json attached = Json::array();
  if (ok && value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!it->is_string()) continue;
      const std::string& text = it->get_ref<const std::string&>();
      // Ill-formed bytes stay in the frame, whose writer replaces them.
      if (text.size() < kAttachBytes || !is_valid_utf8(text)) continue;
      attached.push_back(it.key());
      wire.texts.push_back(std::move(it->get_ref<std::string&>()));
    }
    for (const Json& name : attached) value.erase(name.get_ref<const std::string&>());
  }
  // Written straight into one string: a reply may carry a whole file.
  std::string& frame = wire.frame;
  frame = ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":";
  nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(frame), ' ',
                                            Json::error_handler_t::replace);
  writer.dump(value, false, false, 0);
  if (!attached.empty()) frame += ",\"attached\":" + to_wire(attached);
  frame += '}';
  return wire;
}

}  // namespace zarvel
