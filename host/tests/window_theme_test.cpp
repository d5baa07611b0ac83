// `set_window_theme` hands the frame's theme to the window and answers.

#include <gtest/gtest.h>

#include <vector>

#include "core/events.h"
#include "lib/host_context.h"

namespace zarvel {
namespace {

// Notes each request even when it refuses it; `accept` is the answer given to the command and may
// be changed between calls.
class RecordingThemer : public WindowThemer {
 public:
  bool request_theme(bool dark) override {
    requests.push_back(dark);
    return accept;
  }
  std::vector<bool> requests;
  bool accept = true;
};

// The context needs a sink, but these tests look at no events.
class NullSink : public EventSink {
 public:
  void emit(const std::string&, Json) override {}
};

TEST(WindowTheme, EachCallQueuesItsThemeAndAnswersNull) {
  StateRegistry states;
  register_states(states);
  NullSink sink;
  RecordingThemer themer;
  // The themer is the last argument, so the clock and the pointer before it have to be spelled
  // out.
  HostContext context{states, sink, real_clock(), nullptr, &themer};
  Dispatcher dispatcher;
  register_commands(dispatcher, context);

  Reply dark = dispatcher.call("set_window_theme", {{"dark", true}});
  Reply light = dispatcher.call("set_window_theme", {{"dark", false}});
  ASSERT_TRUE(dark.ok());
  EXPECT_EQ(dark.value, Json(nullptr));
  ASSERT_TRUE(light.ok());
  EXPECT_EQ(themer.requests, (std::vector<bool>{true, false}));

  // A string is not converted to a boolean; the call is rejected.
  EXPECT_EQ(dispatcher.call("set_window_theme", {{"dark", "yes"}}).kind, Reply::Kind::Rejection);
  // The themer is asked anew on each call, so its refusal reaches the caller as a rejection
  // carrying a string.
  themer.accept = false;
  Reply refused = dispatcher.call("set_window_theme", {{"dark", true}});
  EXPECT_EQ(refused.kind, Reply::Kind::Rejection);
  EXPECT_TRUE(refused.value.is_string());
}

TEST(WindowTheme, WithoutAWindowTheCallStillAnswersNull) {
  StateRegistry states;
  register_states(states);
  NullSink sink;
  // No themer is passed. That counts as success with null, unlike a themer that refuses.
  HostContext context{states, sink};
  Dispatcher dispatcher;
  register_commands(dispatcher, context);
  Reply reply = dispatcher.call("set_window_theme", {{"dark", true}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value, Json(nullptr));
}

}  // namespace
}  // namespace zarvel
