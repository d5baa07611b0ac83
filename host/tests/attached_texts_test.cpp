/*
 * Tests how texts travel beside a JSON frame in both directions. On the way in, attach_texts moves
 * each text into the call's args under the name listed for it in "attached", and answers an empty
 * string, or a fault when names and texts do not pair up. On the way out, frame_wire takes the
 * long string members out of a reply's value and lists their names in the frame's "attached".
 * Names and texts are paired by position, so the order of both lists is part of what is compared.
 */
#include "core/attached_texts.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Exactly kAttachBytes long, the shortest text expected to leave the frame; one byte less stays
// in.
std::string long_text(char fill) { return std::string(kAttachBytes, fill); }

TEST(AttachedTexts, TextsSentBesideACallBecomeTheArgumentsTheyAreListedAs) {
  Json call = {{"command", "fs_write"},
               {"args", {{"path", "/a.md"}, {"expectedMtime", 5}}},
               {"attached", {"content", "other"}}};
  // The length 3 keeps the NUL inside the second text, which the bare literal would lose. Together
  // with the CRLF and the multi-byte character it shows that the bytes arrive unchanged.
  std::vector<std::string> texts = {"first\r\n\xE7\xAC\x94", std::string("a\0b", 3)};
  EXPECT_EQ(attach_texts(call, texts), "");
  EXPECT_EQ(call["args"], (Json{{"path", "/a.md"},
                                {"expectedMtime", 5},
                                {"content", "first\r\n\xE7\xAC\x94"},
                                {"other", std::string("a\0b", 3)}}));
  EXPECT_FALSE(call.contains("attached"));

  Json plain = {{"command", "fs_stat"}, {"args", {{"path", "/a.md"}}}};
  std::vector<std::string> none;
  EXPECT_EQ(attach_texts(plain, none), "");
  EXPECT_EQ(plain["args"], (Json{{"path", "/a.md"}}));
}

TEST(AttachedTexts, ACallWhoseTextsAndNamesDoNotMatchIsMalformedAndLeftAsItWas) {
  struct Case {
    const char* what;
    Json call;
    size_t texts;
    const char* fault;
  };
  const char* mismatch = "malformed call: attached names do not match the texts";
  const std::vector<Case> cases = {
      {"texts with no names",
       {{"args", Json::object()}},
       1,
       "malformed call: texts sent with no names"},
      {"more names than texts", {{"args", Json::object()}, {"attached", {"a", "b"}}}, 1, mismatch},
      {"fewer names than texts", {{"args", Json::object()}, {"attached", {"a"}}}, 2, mismatch},
      {"names not in a list", {{"args", Json::object()}, {"attached", "a"}}, 1, mismatch},
      {"a name that is not a text", {{"args", Json::object()}, {"attached", {1}}}, 1, mismatch},
      {"a name the arguments already have",
       {{"args", {{"content", "mine"}}}, {"attached", {"content"}}},
       1,
       mismatch},
      {"a name given twice", {{"args", Json::object()}, {"attached", {"a", "a"}}}, 2, mismatch},
      {"arguments that are not an object",
       {{"args", {1, 2}}, {"attached", {"a"}}},
       1,
       "malformed call: args is not an object"},
      {"no arguments", {{"attached", {"a"}}}, 1, "malformed call: args is not an object"},
  };
  for (const Case& c : cases) {
    // attach_texts changes the call it is given, so each case works on a copy and c.call remains
    // as the expected state.
    Json call = c.call;
    std::vector<std::string> texts(c.texts, "text");
    EXPECT_EQ(attach_texts(call, texts), c.fault) << c.what;
    // The case without args is skipped because c.call is const, and a missing key must not be read
    // from a const JSON object.
    if (c.call.contains("args")) EXPECT_EQ(call["args"], c.call["args"]) << c.what;
  }
}

TEST(AttachedTexts, AReplyCarriesItsLongTextsBesideItsFrame) {
  Json value = {
      {"content", long_text('x')}, {"mtime", 7}, {"path", long_text('/')}, {"short", "abc"}};
  FrameWire wire = frame_wire(true, value);
  EXPECT_EQ(Json::parse(wire.frame), (Json{{"ok", true},
                                           {"value", {{"mtime", 7}, {"short", "abc"}}},
                                           {"attached", {"content", "path"}}}));
  EXPECT_EQ(wire.texts, (std::vector<std::string>{long_text('x'), long_text('/')}));

  // Shorter texts, errors and values that are not objects stay in the frame.
  Json small = {{"content", std::string(kAttachBytes - 1, 'y')}};
  FrameWire kept = frame_wire(true, small);
  EXPECT_TRUE(kept.texts.empty());
  EXPECT_EQ(Json::parse(kept.frame)["value"]["content"].get<std::string>().size(),
            kAttachBytes - 1);

  Json error = {{"code", "io"}, {"message", long_text('e')}};
  FrameWire failed = frame_wire(false, error);
  EXPECT_TRUE(failed.texts.empty());
  EXPECT_EQ(Json::parse(failed.frame)["error"]["message"], long_text('e'));

  // A bare string has no member name that "attached" could list, so it stays in the frame at full
  // length.
  Json text = long_text('t');
  FrameWire whole = frame_wire(true, text);
  EXPECT_TRUE(whole.texts.empty());
  EXPECT_EQ(Json::parse(whole.frame), (Json{{"ok", true}, {"value", long_text('t')}}));
}

TEST(AttachedTexts, ALongTextWithIllFormedBytesStaysInTheFrameWithTheBytesReplaced) {
  // The byte 0xFF never occurs in UTF-8. Length alone would move this text out, but it stays, with
  // U+FFFD (EF BF BD) in place of that byte.
  Json value = {{"name", long_text('n') + "\xFF"}};
  FrameWire wire = frame_wire(true, value);
  EXPECT_TRUE(wire.texts.empty());
  EXPECT_EQ(Json::parse(wire.frame)["value"]["name"], long_text('n') + "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zarvel
