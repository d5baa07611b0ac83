/*
 * Holds the dispatcher to the protocol list: the same commands, argument keys, types and error
 * placeholders on both sides. The tests walk the registered commands, call them with arguments
 * made by probe_value or spoilt by wrong_value, and use observe_args to see whether a handler ran
 * and which keys it read. A command or argument changed on one side only therefore fails here.
 */
#include <set>

#include "core/protocol.h"
#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

// A value of the listed type, for calling a command with well-typed arguments.
Json probe_value(std::string_view type, const std::string& text) {
  // A nullable type is probed with a value of its inner type, so null is not what gets tested.
  if (type.ends_with('?')) type.remove_suffix(1);
  if (type == "text") return text;
  if (type == "int" || type == "uint") return 0;
  if (type == "bool") return false;
  if (type.starts_with("list<")) return Json::array();
  if (type.starts_with("map<")) return Json::object();
  // Fills every field of a record by recursion. This ends only while no record directly contains
  // itself; a list or map ends it, because those are probed empty.
  for (const auto& record : protocol::kRecords) {
    if (record.name != type) continue;
    Json out = Json::object();
    for (const auto& field : record.fields)
      out[std::string(field.key)] = probe_value(field.type, text);
    return out;
  }
  // A new type in the list needs a branch above. Until it has one the test is marked as failed
  // here, and null lets the run go on.
  ADD_FAILURE() << "no probe for type " << type;
  return nullptr;
}

// A value the listed type refuses.
Json wrong_value(std::string_view type) { return type == "text" ? Json(5) : Json("text"); }

// Puts a whole specification on one line, so one string comparison covers name, keys, types,
// optional marks and order, and a failure prints both sides. A single text argument gives "name {
// path: text }".
std::string describe(const protocol::CallSpec& spec) {
  std::string out(spec.name);
  out += " {";
  for (const auto& arg : spec.args) {
    out += " ";
    out += arg.key;
    out += ": ";
    out += arg.type;
    if (arg.optional) out += " (optional)";
  }
  return out + " }";
}

class ProtocolList : public HostFixture {
 protected:
  Json probe_args(const protocol::CallSpec& spec) {
    Json args = Json::object();
    // Texts name a path nobody declared, so no command gets far with it.
    const std::string path = (dir / "undeclared" / "probe.md").string();
    // Optional arguments are filled in too, so callers start from a complete set and remove or
    // spoil what they need.
    for (const auto& arg : spec.args) args[std::string(arg.key)] = probe_value(arg.type, path);
    return args;
  }
};

TEST_F(ProtocolList, TheHostRegistersExactlyTheCommandsListedAsBuilt) {
  std::set<std::string> registered;
  for (const auto* spec : dispatcher.registered()) registered.insert(std::string(spec->name));
  std::set<std::string> built;
  for (const auto* spec : protocol::kCommands) {
    if (spec->built) built.insert(std::string(spec->name));
  }
  for (const auto& name : registered) {
    const auto* listed = protocol::find_command(name);
    // An assertion and not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(listed, nullptr) << name << " is registered but not in protocol/protocol.json";
    EXPECT_TRUE(listed->built) << name << " is registered but listed as not built";
  }
  for (const auto& name : built) {
    EXPECT_TRUE(registered.count(name)) << name << " is listed as built but not registered";
  }
}

TEST_F(ProtocolList, RegisteredCommandsTakeTheListedArgumentKeysAndTypes) {
  for (const auto* spec : dispatcher.registered()) {
    const auto* listed = protocol::find_command(spec->name);
    ASSERT_NE(listed, nullptr) << spec->name;
    EXPECT_EQ(describe(*spec), describe(*listed));
  }
}

TEST_F(ProtocolList, EachCommandReadsExactlyItsListedArguments) {
  std::set<std::string> read;
  bool observed = false;
  dispatcher.observe_args([&](const Args& args) {
    observed = true;
    read = args.keys_read();
  });
  for (const auto* spec : dispatcher.registered()) {
    SCOPED_TRACE(describe(*spec));
    // Reset for each command. Without it, a handler that never ran would be compared using the
    // keys left over from the one before.
    observed = false;
    const Reply reply = call(std::string(spec->name), probe_args(*spec));
    // A handler that reads a key the list lacks, or reads one as another
    // type, is answered with a host fault instead of running.
    if (reply.kind == Reply::Kind::Rejection) ADD_FAILURE() << reply.value.dump();
    EXPECT_TRUE(observed);
    std::set<std::string> declared;
    for (const auto& arg : spec->args) declared.insert(std::string(arg.key));
    // Equality works both ways: a listed argument that is never read fails as well. A handler must
    // therefore read all its arguments before it gives up on the path.
    EXPECT_EQ(read, declared);
  }
}

TEST_F(ProtocolList, MissingOrMistypedArgumentsStopEveryCommandBeforeItRuns) {
  bool ran = false;
  dispatcher.observe_args([&](const Args&) { ran = true; });
  for (const auto* spec : dispatcher.registered()) {
    const std::string name(spec->name);
    for (const auto& arg : spec->args) {
      const std::string key(arg.key);
      SCOPED_TRACE(name + "." + key);
      Json missing = probe_args(*spec);
      missing.erase(key);
      // An earlier round with an optional argument may have run the handler and left this true.
      ran = false;
      const Reply without = call(name, missing);
      // Leaving out an optional argument may still end in an ordinary error, but it must not be
      // rejected as malformed.
      if (arg.optional) {
        EXPECT_NE(without.kind, Reply::Kind::Rejection) << without.value.dump();
      } else {
        EXPECT_EQ(without.kind, Reply::Kind::Rejection);
        EXPECT_EQ(without.value, "command " + name + " missing required key " + key);
        EXPECT_FALSE(ran);
      }

      Json mistyped = probe_args(*spec);
      // A text argument becomes the number 5 and an integer one becomes the string "text".
      // Optional arguments are spoilt too: they may be absent, but not of the wrong type.
      mistyped[key] = wrong_value(arg.type);
      ran = false;
      const Reply wrong = call(name, mistyped);
      EXPECT_EQ(wrong.kind, Reply::Kind::Rejection);
      // Only the start is compared, because the rest describes the particular mismatch.
      EXPECT_TRUE(wrong.value.get<std::string>().starts_with("invalid args `" + key +
                                                             "` for command `" + name + "`: "))
          << wrong.value.dump();
      EXPECT_FALSE(ran);
    }
  }
}

TEST_F(ProtocolList, AHandlerReadingAnUndeclaredArgumentIsAHostFaultNotACrash) {
  // A dispatcher of its own keeps these deliberately wrong handlers away from the fixture's real
  // commands.
  Dispatcher local;
  // The call below passes valid arguments, so the argument check lets it through and the fault
  // arises inside the handler, at the misspelt key.
  local.add(protocol::command::kFsStat,
            [](const Args& args) { return Reply::result(Json(args.text("pathh"))); });
  local.add(protocol::command::kFsWrite, [](const Args& args) {
    // Reading an optional argument as a required integer is a fault of the handler, so the reply
    // must blame the host and not the caller.
    return Reply::result(Json(args.integer("expectedMtime")));  // declared optional
  });
  const Reply undeclared = local.call("fs_stat", {{"path", "/a"}});
  EXPECT_EQ(undeclared.kind, Reply::Kind::Rejection);
  EXPECT_TRUE(undeclared.value.get<std::string>().starts_with("host fault: ")) << undeclared.value;
  const Reply retyped = local.call("fs_write", {{"path", "/a"}, {"content", ""}});
  EXPECT_EQ(retyped.kind, Reply::Kind::Rejection);
  EXPECT_TRUE(retyped.value.get<std::string>().starts_with("host fault: ")) << retyped.value;
  // A name outside the protocol list fails already at registration, before any call.
  EXPECT_THROW(local.add("no_such_command", [](const Args&) { return Reply::result(nullptr); }),
               std::logic_error);
}

TEST(ProtocolErrors, EveryErrorCodeCarriesTheListedPlaceholders) {
  // The order must follow protocol::kErrorCodes, because the loop pairs the two by index.
  const std::vector<HostError> one_of_each = {
      HostError::not_found("/p"),         HostError::not_permitted("/p"),
      HostError::not_a_file("/p"),        HostError::invalid_utf8("/p"),
      HostError::conflict(1, 2),          HostError::too_large("/p", 2, 1),
      HostError::unsupported_image("/p"), HostError::unsupported_model("/p"),
      HostError::io("stat", "detail"),
  };
  // Stops the test before the loop if a code was added without an example here, as the index would
  // no longer match.
  ASSERT_EQ(one_of_each.size(), protocol::kErrorCodes.size());
  for (size_t i = 0; i < one_of_each.size(); ++i) {
    const auto& listed = *protocol::kErrorCodes[i];
    SCOPED_TRACE(std::string(listed.code));
    const Json record = one_of_each[i].to_json();
    EXPECT_EQ(record["code"], listed.code);
    std::vector<std::string> vars;
    for (auto it = record["vars"].begin(); it != record["vars"].end(); ++it)
      vars.push_back(it.key());
    // Order counts as well: the keys are compared in the sequence in which the record yields them.
    EXPECT_EQ(vars, std::vector<std::string>(listed.vars.begin(), listed.vars.end()));
    // Every placeholder of the host text is filled.
    EXPECT_EQ(record["message"].get<std::string>().find('{'), std::string::npos);
  }
}

}  // namespace
}  // namespace zarvel::testing
