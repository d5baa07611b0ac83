/*
 * Checks the texts and JSON shapes that the host puts on the wire: error records, command replies,
 * argument type checks and UTF-8 validation. Most tests are tables of input and exact expected
 * output, walked by one loop that names the failing row. The dispatcher tests go through a fixture
 * whose handlers echo the arguments they were given, so a reply shows how an argument was decoded.
 * Expected strings are compared whole, so a change of wording, member order or number format in
 * the host must be matched here.
 */
#include <gtest/gtest.h>

#include "core/dispatcher.h"
#include "core/host_error.h"
#include "core/protocol.h"
#include "core/utf8.h"

namespace zarvel {
namespace {

// Returns the keys in iteration order, which lets a test pin member order as well as membership.
// This relies on Json keeping insertion order: the expected lists below are not alphabetical.
std::vector<std::string> member_names(const Json& object) {
  std::vector<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
  return names;
}

// One row: an error built by its factory, and the record it must turn into. Numbers inside vars
// are expected as decimal strings, so a size of 20000000 appears there as "20000000".
struct ErrorCase {
  HostError error;
  const char* code;
  const char* message;
  Json vars;
};

TEST(HostError, EveryCodeBuildsItsRecord) {
  const std::vector<ErrorCase> cases = {
      {HostError::not_found("/a/b.md"), "not_found", "路径不存在: /a/b.md", {{"path", "/a/b.md"}}},
      {HostError::not_permitted("x.md"),
       "not_permitted",
       "路径未获授权，拒绝访问: x.md",
       {{"path", "x.md"}}},
      {HostError::not_a_file("/d"), "not_a_file", "不是普通文件: /d", {{"path", "/d"}}},
      {HostError::invalid_utf8("/b.md"),
       "invalid_utf8",
       "内容不是有效 UTF-8（MVP 只支持 UTF-8）: /b.md",
       {{"path", "/b.md"}}},
      {HostError::too_large("/i.png", 20000000, 16777216),
       "too_large",
       "文件过大（20000000 字节，上限 16777216 字节）: /i.png",
       {{"path", "/i.png"}, {"size", "20000000"}, {"limit", "16777216"}}},
      {HostError::unsupported_image("/a.txt"),
       "unsupported_image",
       "不是可显示的图片类型: /a.txt",
       {{"path", "/a.txt"}}},
      {HostError::unsupported_model("/m.obj"),
       "unsupported_model",
       "不是可显示的 3D 模型（仅支持 .glb）: /m.obj",
       {{"path", "/m.obj"}}},
      {HostError::io("renameTemp", "Permission denied (os error 13)"),
       "io",
       "renameTemp 失败: Permission denied (os error 13)",
       {{"operation", "renameTemp"}, {"detail", "Permission denied (os error 13)"}}},
  };
  // The message and the vars are checked separately because both are built from the same factory
  // arguments and could drift apart.
  for (const auto& c : cases) {
    const Json record = c.error.to_json();
    SCOPED_TRACE(c.code);
    // An exact list also proves that no extra member such as actualMtime appears on these errors.
    EXPECT_EQ(member_names(record), (std::vector<std::string>{"code", "message", "vars"}));
    EXPECT_EQ(record["code"], c.code);
    EXPECT_EQ(record["message"], c.message);
    EXPECT_EQ(record["vars"], c.vars);
  }
}

// A conflict is the one error here with a fourth member. The actual time is present twice: as a
// JSON integer in actualMtime and as a decimal string in vars. The expected time is present in
// vars only, and a negative one keeps its sign.
TEST(HostError, ConflictCarriesActualMtimeAndDecimalVars) {
  const Json record = HostError::conflict(-1500, 1700000000123).to_json();
  EXPECT_EQ(member_names(record),
            (std::vector<std::string>{"code", "message", "actualMtime", "vars"}));
  EXPECT_TRUE(record["actualMtime"].is_number_integer());
  EXPECT_EQ(record["actualMtime"].get<int64_t>(), 1700000000123);
  EXPECT_EQ(record["vars"]["expected"], "-1500");
  EXPECT_EQ(record["vars"]["actual"], "1700000000123");
  EXPECT_EQ(record["message"], "磁盘文件已被外部修改（期望 mtime -1500，实际 1700000000123）");
  EXPECT_EQ(
      to_wire(record),
      R"({"code":"conflict","message":"磁盘文件已被外部修改（期望 mtime -1500，实际 1700000000123）",)"
      R"("actualMtime":1700000000123,"vars":{"expected":"-1500","actual":"1700000000123"}})");
}

// The detail contains the placeholder names themselves. Filling the template must not scan
// inserted values again: a second pass would turn "{operation} and {detail}" into text starting
// with "read and".
TEST(HostError, PlaceholderLookingValuesAreNotExpandedTwice) {
  const Json record = HostError::io("read", "{operation} and {detail}").to_json();
  EXPECT_EQ(record["message"], "read 失败: {operation} and {detail}");
}

// File names on Linux are arbitrary bytes, while JSON text must be Unicode. The bytes FF and FE
// each become one U+FFFD (EF BF BD), so two bad bytes give two replacement characters and the
// record can still be serialized.
TEST(HostError, PathBytesThatAreNotUnicodeGetReplacementCharacters) {
  const Json record = HostError::not_found("/tmp/\xff\xfe.md").to_json();
  EXPECT_EQ(record["vars"]["path"], "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD.md");
  EXPECT_NO_THROW(to_wire(record));
}

// The size and both ends of the list are pinned, so adding, removing or reordering names at the
// ends has to be reflected here.
TEST(HostError, OperationIdentifiersAreTheProtocolsThirty) {
  EXPECT_EQ(io_operations().size(), 30u);
  EXPECT_EQ(io_operations().front(), "canonicalizeParent");
  EXPECT_EQ(io_operations().back(), "print");
}

// Registers stand-alone echo handlers under real command names. The names matter, because
// arguments are checked against the protocol's description of the command: search_content is
// rejected for a lacking root although the handler here does not read root.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order in which members are set is the order in which they are serialized, and a test
    // below compares the serialized text.
    dispatcher.add("fs_write", [](const Args& args) {
      Json seen = Json::object();
      seen["path"] = args.text("path");
      seen["content"] = args.text("content");
      auto expected = args.optional_integer("expectedMtime");
      // Absent and null both come back as null in the echo, which is how a test compares the two.
      seen["expectedMtime"] = expected ? Json(*expected) : Json(nullptr);
      return Reply::result(seen);
    });
    dispatcher.add("search_content", [](const Args& args) {
      Json seen = Json::object();
      seen["id"] = args.unsigned_integer("id");
      seen["caseSensitive"] = args.boolean("caseSensitive");
      return Reply::result(seen);
    });
    dispatcher.add("set_menu_checked",
                   [](const Args& args) { return Reply::result(Json(args.text_list("checked"))); });
  }
  Dispatcher dispatcher;
};

// Rejections come from the dispatcher before a handler's result matters. Names match
// case-sensitively, and arguments are examined one after another: with id -1 and no root the bad
// id is reported, and once id is 1 the lacking root is.
TEST_F(DispatcherTest, RejectionTextsAreExact) {
  struct Case {
    const char* command;
    Json args;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"nope", Json::object(), "command nope not found"},
      {"FS_WRITE", Json::object(), "command FS_WRITE not found"},
      {"fs_write", Json::object(), "command fs_write missing required key path"},
      {"fs_write", Json{{"path", "/a"}}, "command fs_write missing required key content"},
      {"fs_write", Json{{"path", 5}, {"content", "x"}},
       "invalid args `path` for command `fs_write`: invalid type: integer `5`, expected a string"},
      {"fs_write", Json{{"path", "/a"}, {"content", "x"}, {"expectedMtime", "12"}},
       "invalid args `expectedMtime` for command `fs_write`: invalid type: string \"12\", expected "
       "i64"},
      {"fs_write", Json{{"path", "/a"}, {"content", "x"}, {"expectedMtime", 1.5}},
       "invalid args `expectedMtime` for command `fs_write`: invalid type: floating point `1.5`, "
       "expected "
       "i64"},
      {"search_content", Json{{"id", -1}, {"caseSensitive", true}},
       "invalid args `id` for command `search_content`: invalid value: integer `-1`, expected u64"},
      {"search_content", Json{{"id", 1}, {"caseSensitive", true}},
       "command search_content missing required key root"},
      {"search_content", Json{{"id", 1}, {"root", "/"}, {"query", "q"}, {"caseSensitive", "yes"}},
       "invalid args `caseSensitive` for command `search_content`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"set_menu_checked", Json{{"checked", Json::array({"a", 3})}},
       "invalid args `checked` for command `set_menu_checked`: invalid type: integer `3`, expected "
       "a "
       "string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Reply reply = dispatcher.call(c.command, c.args);
    EXPECT_EQ(reply.kind, Reply::Kind::Rejection);
    // A rejection's value is a bare string, unlike the record with code, message and vars that a
    // HostError gives.
    EXPECT_EQ(reply.value, c.text);
  }
}

// The second call also passes an argument the command does not know, which must be ignored and not
// rejected.
TEST_F(DispatcherTest, OptionalArgumentAbsentOrNullMeanTheSame) {
  const Reply absent = dispatcher.call("fs_write", Json{{"path", "/a"}, {"content", ""}});
  const Reply null = dispatcher.call(
      "fs_write", Json{{"path", "/a"}, {"content", ""}, {"expectedMtime", nullptr}, {"extra", 1}});
  // Both replies being equal would prove nothing if both were rejections, so success is required
  // first.
  ASSERT_TRUE(absent.ok());
  EXPECT_EQ(absent.value, null.value);
  EXPECT_TRUE(absent.value["expectedMtime"].is_null());
}

// The time must pass through decoding and serialization as an integer, with its sign and without a
// fraction or exponent.
TEST_F(DispatcherTest, NegativeAndLargeTimesStayIntegers) {
  const Reply reply = dispatcher.call(
      "fs_write", Json{{"path", "/a"}, {"content", ""}, {"expectedMtime", -86400000}});
  EXPECT_EQ(to_wire(reply.to_frame()),
            R"({"ok":true,"value":{"path":"/a","content":"","expectedMtime":-86400000}})");
}

// Both failures have ok set to false. A caller tells them apart by the type of error: an object
// for a HostError, a string for a rejection.
TEST_F(DispatcherTest, ErrorsAndRejectionsFrameDifferently) {
  dispatcher.add("fs_stat", [](const Args&) { return Reply::error(HostError::not_found("/x")); });
  EXPECT_EQ(
      to_wire(dispatcher.call("fs_stat", {{"path", "/x"}}).to_frame()),
      R"({"ok":false,"error":{"code":"not_found","message":"路径不存在: /x","vars":{"path":"/x"}}})");
  EXPECT_EQ(to_wire(dispatcher.call("absent").to_frame()),
            R"({"ok":false,"error":"command absent not found"})");
}

// A byte order mark counts as valid content. For the refused rows: F4 90 80 80 would decode to
// 0x110000, one past the last code point, E4 announces three bytes but two are there, and 80 is a
// continuation byte with no lead.
TEST(Utf8, StrictDecodingRefusesIllFormedSequences) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"plain", true},
      {"\xEF\xBB\xBF# bom", true},
      {"中文\r\n", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC0\xAF", false},          // overlong '/'
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE4\xB8", false},          // truncated
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace zarvel

namespace zarvel {
namespace {

// The values are parsed from text because the parser stores non-negative numbers as unsigned and
// negative ones as signed. An int check therefore has to accept unsigned storage up to
// 9223372036854775807 and refuse 18446744073709551615, while uint refuses -5.
TEST(ArgumentTypes, IntegersFromParsedJsonKeepTheirRange) {
  const Json parsed =
      Json::parse(R"({"a": 5, "b": -5, "c": 9223372036854775807, "d": 18446744073709551615})");
  struct Case {
    const char* key;
    const char* type;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"a", "int", true},  {"b", "int", true},   {"c", "int", true},  {"d", "int", false},
      {"a", "uint", true}, {"b", "uint", false}, {"d", "uint", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " as " + c.type);
    // No mismatch text means that the value fits.
    EXPECT_EQ(!protocol::type_mismatch(parsed[c.key], c.type).has_value(), c.fits);
  }
}

// Type names nest: list<...> and map<...> check their elements, a trailing ? admits null, and a
// record name checks its fields. The text describes the innermost bad value without saying where
// it sits. The dispatcher puts the argument and command names in front of the same wording.
TEST(ArgumentTypes, NestedValuesAreCheckedToTheLeaves) {
  struct Case {
    Json value;
    const char* type;
    std::optional<std::string> problem;
  };
  const std::vector<Case> cases = {
      {Json::array({"a", "b"}), "list<text>", std::nullopt},
      {Json::array({"a", 3}), "list<text>", "invalid type: integer `3`, expected a string"},
      {Json{{"save", "Ctrl+S"}, {"open", nullptr}}, "map<text?>", std::nullopt},
      {Json{{"open", nullptr}}, "map<text>", "invalid type: null, expected a string"},
      {Json::array({Json{{"id", "recent:/a.md"}, {"label", "a.md"}}}), "list<MenuRecentItem>",
       std::nullopt},
      {Json::array({Json{{"id", "recent:/a.md"}}}), "list<MenuRecentItem>",
       "missing field `label`"},
      {Json::array({Json{{"name", "Markdown"}, {"extensions", Json::array({"md", 1})}}}),
       "list<DialogFilter>", "invalid type: integer `1`, expected a string"},
      {Json("x"), "list<text>", "invalid type: string \"x\", expected a sequence"},
      {nullptr, "text?", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump() + " as " + c.type);
    EXPECT_EQ(protocol::type_mismatch(c.value, c.type), c.problem);
  }
}

}  // namespace
}  // namespace zarvel
