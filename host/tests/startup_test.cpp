/*
 * Checks how a path given on the command line becomes the pending file to open. The fixture builds
 * a small folder on disk and wires a dispatcher to fresh states, and tests feed argument lists in
 * through `store_start_argument` or `accept_hand_over`. Results are read back through the
 * `take_pending_open` command, which empties the slot, and through the events the sink recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/host_context.h"
#include "lib/startup.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

struct RecordingSink : EventSink {
  std::vector<std::pair<std::string, Json>> events;
  void emit(const std::string& name, Json payload) override { events.emplace_back(name, payload); }
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("zarvel-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "a.md") << "# a";
    std::ofstream(dir / "b.md") << "# b";
    fs::create_symlink(dir / "a.md", dir / "link.md");
    register_states(states);
    register_commands(dispatcher, context);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Taking also clears, so a second call in a row answers null.
  Json take() { return dispatcher.call("take_pending_open").value; }

  fs::path dir;
  StateRegistry states;
  RecordingSink sink;
  // Built from `states` and `sink`, so both must stay declared above it: members are constructed
  // in declaration order.
  HostContext context{states, sink};
  Dispatcher dispatcher;
};

TEST_F(StartupTest, StatesAreRegisteredInStartUpOrder) {
  EXPECT_EQ(states.registration_order(),
            (std::vector<std::string>{
                "AllowedPaths", "RecentStore", "ClipboardState", "PendingOpen", "MenuChecked",
                "MenuLabels", "MenuAccelerators", "MenuRecent", "WatchState", "SearchState"}));
}

TEST_F(StartupTest, StartArgumentIsTakenOnceAndOnlyWhenItIsAFile) {
  struct Case {
    std::vector<std::string> argv;
    Json first;
  };
  const std::string a = (dir / "a.md").string();
  // The first argument after the program name decides, and a link is kept as given instead of
  // being resolved to `a.md`.
  const std::vector<Case> cases = {
      {{"zarvel", a}, a},
      {{"zarvel", a, (dir / "b.md").string()}, a},
      {{"zarvel", (dir / "link.md").string()}, (dir / "link.md").string()},
      {{"zarvel", (dir / "folder").string()}, nullptr},
      {{"zarvel", (dir / "missing.md").string()}, nullptr},
      {{"zarvel", ""}, nullptr},
      {{"zarvel"}, nullptr},
  };
  for (const auto& c : cases) {
    store_start_argument(states.get<PendingOpen>(), c.argv);
    EXPECT_EQ(take(), c.first);
    // Also leaves the slot empty for the next case, so a null there means nothing was stored.
    EXPECT_EQ(take(), nullptr);
  }
}

TEST_F(StartupTest, HandOverStoresEmitsAndLaterPathWins) {
  auto& pending = states.get<PendingOpen>();
  // A relative name is joined to the sender's folder, while the absolute path below ignores
  // `/elsewhere`.
  accept_hand_over(pending, sink, {"zarvel", "a.md"}, dir.string());
  accept_hand_over(pending, sink, {"zarvel", (dir / "b.md").string()}, "/elsewhere");
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].first, "app://open-path");
  EXPECT_EQ(sink.events[0].second, (dir / "a.md").string());
  EXPECT_EQ(sink.events[1].second, (dir / "b.md").string());
  EXPECT_EQ(take(), (dir / "b.md").string());
  EXPECT_EQ(take(), nullptr);
}

TEST_F(StartupTest, HandOverWithoutAFileChangesNothing) {
  auto& pending = states.get<PendingOpen>();
  // A folder or a missing name must not overwrite a path that is still waiting.
  pending.store("/kept.md");
  EXPECT_FALSE(accept_hand_over(pending, sink, {"zarvel"}, dir.string()));
  EXPECT_FALSE(accept_hand_over(pending, sink, {"zarvel", "folder"}, dir.string()));
  EXPECT_FALSE(accept_hand_over(pending, sink, {"zarvel", "nothing.md"}, dir.string()));
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(take(), "/kept.md");
}

}  // namespace
}  // namespace zarvel
