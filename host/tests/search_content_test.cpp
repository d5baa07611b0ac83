/*
 * Exercises the content search from start to finish: a command starts a worker thread, the worker
 * walks a temporary folder, and its batches reach the tests as events. The sink stores those
 * batches under a mutex, and tests wait on its condition variable for the one marked done. A gate
 * in the sink can stop a worker in mid-scan, which makes the replacement and cancellation tests
 * independent of timing. Set-up must authorize the folder before a search, and tear-down must open
 * the gate and end the workers before deleting files.
 */
#include <condition_variable>
#include <thread>

#include "fs_fixture.h"

namespace zarvel::testing {
namespace {

using namespace std::chrono_literals;

// An upper limit for a hung search, not a delay: waits end as soon as their condition holds.
constexpr auto kSearchWait = 60s;

// Collects "app://search-results" batches. A gate, when set for an id, holds
// that search's first batch inside `emit` until the test opens it, so the
// test can act while the worker is provably in the middle of its scan.
class SearchSink : public EventSink {
 public:
  // Called on the worker's thread while the test thread reads the same members, hence the lock.
  void emit(const std::string& name, Json payload) override {
    std::unique_lock lock(mutex_);
    EXPECT_EQ(name, kEventSearchResults);
    const uint64_t id = payload["id"];
    // Once the gate is open, later batches of the same id pass straight through.
    if (gated_id_ == id && !gate_open_) {
      held_ = true;
      changed_.notify_all();
      // Waiting releases the mutex, so the test can go on querying the sink while the worker is
      // stopped here.
      changed_.wait(lock, [&] { return gate_open_; });
    }
    // A held batch is stored only after the gate opens, so it is not among the collected batches
    // while it is held.
    batches_.push_back(std::move(payload));
    changed_.notify_all();
  }

  // To be called before the search starts, otherwise its first batch may already have gone
  // through.
  void gate(uint64_t id) {
    std::lock_guard lock(mutex_);
    gated_id_ = id;
    gate_open_ = false;
    held_ = false;
  }
  // Returns false if no batch reached the gate in time, for example because the search failed to
  // start.
  bool wait_until_held() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kSearchWait, [&] { return held_; });
  }
  // Does no harm when no gate was set, which lets TearDown call it in every case.
  void open_gate() {
    std::lock_guard lock(mutex_);
    gate_open_ = true;
    changed_.notify_all();
  }

  // Waits for the final batch of the search and returns all its batches.
  std::vector<Json> wait_done(uint64_t id) {
    std::unique_lock lock(mutex_);
    // The predicate is also tested before the first wait, so a search that has already finished is
    // not missed.
    const bool done = changed_.wait_for(lock, kSearchWait, [&] {
      return std::any_of(batches_.begin(), batches_.end(),
                         [&](const Json& b) { return b["id"] == id && b["done"] == true; });
    });
    EXPECT_TRUE(done) << "search " << id << " never finished";
    // The mutex is held here and is not recursive, so calling of() would deadlock. Hence the
    // variant that expects the lock to be held.
    return of_locked(id);
  }

  std::vector<Json> of(uint64_t id) {
    std::lock_guard lock(mutex_);
    return of_locked(id);
  }

 private:
  // The caller must hold mutex_.
  std::vector<Json> of_locked(uint64_t id) const {
    std::vector<Json> out;
    for (const Json& batch : batches_) {
      if (batch["id"] == id) out.push_back(batch);
    }
    return out;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Json> batches_;
  // Empty until a test sets a gate. An empty optional equals no id, so nothing is held by default.
  std::optional<uint64_t> gated_id_;
  bool gate_open_ = true;
  bool held_ = false;
};

// Gives each test its own authorized folder and a complete dispatcher. Two ways to search: run()
// picks an id and waits for the end, while start() returns at once for tests that act during a
// search.
class SearchContent : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zarvel-search-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Hits report resolved paths, so the expected ones must be built from a resolved folder.
    dir = fs::canonical(pattern);
    register_states(states);
    register_commands(dispatcher, context);
    // The folder is one the host handed to the page, as an open-folder dialog does.
    hand_over(states, {{"path", dir.string()}});
    // Without this grant a search in the folder would be answered with not_permitted, as the test
    // on root failures shows for another folder.
    EXPECT_TRUE(dispatcher.call("authorize_path", {{"path", dir.string()}}).ok());
  }

  void TearDown() override {
    // Has to come before the workers are stopped: a worker waiting at the gate cannot end by
    // itself, and a test that failed early may have left it there.
    sink.open_gate();
    // Every worker is gone before the tree is removed.
    context.workers.stop_all();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  void file(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((dir / relative).parent_path());
    write_bytes(dir / relative, bytes);
  }

  // Returns the immediate answer to the command, not the hits. An empty root stands for the test's
  // own folder.
  Reply start(uint64_t id, const std::string& query, bool case_sensitive = false,
              const fs::path& root = {}) {
    return dispatcher.call("search_content", {{"id", id},
                                              {"root", (root.empty() ? dir : root).string()},
                                              {"query", query},
                                              {"caseSensitive", case_sensitive}});
  }

  // Runs a search to its end: every batch.
  std::vector<Json> run(const std::string& query, bool case_sensitive = false,
                        const fs::path& root = {}) {
    // Ids grow within a test, so batches of an earlier search are not taken for those of this one.
    const uint64_t id = ++last_id;
    const Reply reply = start(id, query, case_sensitive, root);
    EXPECT_TRUE(reply.ok()) << reply.value.dump();
    // Success is a plain null, because the hits travel as events.
    EXPECT_EQ(reply.value, nullptr);
    return sink.wait_done(id);
  }

  // Joins the hits in order of arrival and drops the batch borders, for tests that do not care how
  // hits were grouped.
  static std::vector<Json> matches_of(const std::vector<Json>& batches) {
    std::vector<Json> out;
    for (const Json& batch : batches) {
      for (const Json& match : batch["matches"]) out.push_back(match);
    }
    return out;
  }

  std::vector<Json> matches(const std::string& query, bool case_sensitive = false) {
    return matches_of(run(query, case_sensitive));
  }

  // Paths relative to the root, in the order of the hits.
  std::vector<std::string> hit_files(const std::vector<Json>& found) {
    std::vector<std::string> out;
    for (const Json& match : found) {
      out.push_back(fs::path(match["path"].get<std::string>()).lexically_relative(dir).string());
    }
    return out;
  }

  fs::path dir;
  uint64_t last_id = 0;
  // Declared before the states: the search workers, which the registry owns
  // and joins, report into the sink.
  SearchSink sink;
  StateRegistry states;
  HostContext context{states, sink};
  Dispatcher dispatcher;
};

// Counts the threads of this process by name. Linux lists them under /proc/self/task, and the name
// in comm ends with a newline that has to go before comparing. Names there are cut at 15
// characters, which "zarvel-search" with its 13 still fits.
size_t search_threads() {
  size_t count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name = read_bytes(task.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    count += name == "zarvel-search";
  }
  return count;
}

// Polls until every search thread of this process has ended.
bool no_search_threads_remain() {
  // 2000 rounds of 10 ms give the threads about 20 seconds to end.
  for (int i = 0; i < 2000 && search_threads() > 0; ++i) std::this_thread::sleep_for(10ms);
  return search_threads() == 0;
}

std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Column counts from 1, while hitStart counts from 0 and hitEnd is one past the hit, all in code
// points. In "😀😀 needle" two emoji and a space come before the hit, so column is 4 and the range
// is 3 to 9, although the hit starts at byte 9.
TEST_F(SearchContent, MatchRecordsCountCodePointsAndFollowTheCaseRule) {
  struct Case {
    const char* name;
    std::string content;
    std::string query;
    bool case_sensitive;
    std::vector<Json> expected;  // {line, column, text, hitStart, hitEnd}
  };
  // Leaves out path, which is the same in all rows and is checked in the loop.
  const auto hit = [](int line, int column, std::string text, int start, int end) {
    return Json(
        {{"line", line}, {"column", column}, {"text", text}, {"hitStart", start}, {"hitEnd", end}});
  };
  const std::vector<Case> cases = {
      {"insensitive",
       "abc\nABC\naBc\nab c\n",
       "ABC",
       false,
       {hit(1, 1, "abc", 0, 3), hit(2, 1, "ABC", 0, 3), hit(3, 1, "aBc", 0, 3)}},
      {"sensitive", "abc\nABC\naBc\n", "ABC", true, {hit(2, 1, "ABC", 0, 3)}},
      {"first hit per line", "x ab ab ab\n", "ab", false, {hit(1, 3, "x ab ab ab", 2, 4)}},
      {"CJK", "前言\n这是中文文本，中文\n", "中文", false, {hit(2, 3, "这是中文文本，中文", 2, 4)}},
      {"emoji counts once", "😀😀 needle\n", "needle", false, {hit(1, 4, "😀😀 needle", 3, 9)}},
      {"crlf ends the line", "one\r\ntwo\r\n", "two", false, {hit(2, 1, "two", 0, 3)}},
      {"a lone \\r stays in the line", "a\rb\n", "a\rb", true, {hit(1, 1, "a\rb", 0, 3)}},
      {"a leading BOM is a character",
       "\xEF\xBB\xBFtitle\n",
       "title",
       false,
       {hit(1, 2, "\xEF\xBB\xBFtitle", 1, 6)}},
      {"last line without a break", "x\nend here", "here", false, {hit(2, 5, "end here", 4, 8)}},
      {"Greek", "Η ΣΟΦΙΑ\n", "σοφια", false, {hit(1, 3, "Η ΣΟΦΙΑ", 2, 7)}},
      {"Cyrillic", "ПРИВЕТ мир\n", "привет", false, {hit(1, 1, "ПРИВЕТ мир", 0, 6)}},
      {"Kelvin sign lowers to k",
       "5 \xE2\x84\xAA\n",
       "k",
       false,
       {hit(1, 3, "5 \xE2\x84\xAA", 2, 3)}},
      {"dotted capital I lowers to two characters", "İstanbul\nistanbul\n", "İ", false, {}},
      {"ASCII needle among other scripts",
       "Straße ÄBC abc\n",
       "ABC",
       false,
       {hit(1, 12, "Straße ÄBC abc", 11, 14)}},
      {"non-ASCII needle", "Straße ÄBC\n", "äbc", false, {hit(1, 8, "Straße ÄBC", 7, 10)}},
      {"needle longer than the line", "ab\n", "abc", false, {}},
      {"query is trimmed of Unicode space",
       "a target b\n",
       "\u3000 target\t",
       false,
       {hit(1, 3, "a target b", 2, 8)}},
  };
  for (const Case& c : cases) {
    // Clears the previous row's file. The folder is created again under the same path, and the
    // grant from SetUp is expected to cover it still.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file("doc.md", c.content);
    std::vector<Json> got;
    for (Json match : matches(c.query, c.case_sensitive)) {
      EXPECT_EQ(match["path"], (dir / "doc.md").string()) << c.name;
      match.erase("path");
      got.push_back(match);
    }
    EXPECT_EQ(Json(got), Json(c.expected)) << c.name;
  }
}

// Lookups by name would not notice a changed order, so the keys are collected by iteration. One
// small file with one hit produces a single batch that is also the final one.
TEST_F(SearchContent, MatchMembersComeInProtocolOrder) {
  file("a.md", "hit\n");
  const std::vector<Json> batches = run("hit");
  ASSERT_EQ(batches.size(), 1u);
  std::vector<std::string> batch_keys, match_keys;
  for (auto it = batches[0].begin(); it != batches[0].end(); ++it) batch_keys.push_back(it.key());
  const Json& match = batches[0]["matches"][0];
  for (auto it = match.begin(); it != match.end(); ++it) match_keys.push_back(it.key());
  EXPECT_EQ(batch_keys,
            (std::vector<std::string>{"id", "matches", "scanned", "done", "truncated"}));
  EXPECT_EQ(match_keys,
            (std::vector<std::string>{"path", "line", "column", "text", "hitStart", "hitEnd"}));
}

// The expected window starts 80 code points before the hit, but not before 0 and not later than
// length minus 400. At position 1000 of 2000 that is 920. At 1990 the start would be 1910, and is
// limited to 1600. For length 401 and position 300 it is limited to 1, so a single character is
// hidden in front.
TEST_F(SearchContent, LongLinesShowFourHundredCodePointsAroundTheHit) {
  struct Case {
    size_t length;
    size_t position;
    size_t window;  // first code point shown
    bool lead, trail;
  };
  const std::vector<Case> cases = {
      {2000, 1000, 920, true, true},    // 80 code points of context
      {2000, 10, 0, false, true},       // near the start: the first 400
      {2000, 1990, 1600, true, false},  // near the end: the last 400
      {400, 350, 0, false, false},      // exactly the whole-line width
      {401, 300, 1, true, false},
  };
  for (const Case& c : cases) {
    // A line of "中" (three bytes each) with the hit "NEEDLE" placed at the
    // position, so byte and code-point offsets differ.
    std::u32string line(c.length, U'中');
    const std::u32string needle = U"NEEDLE";
    line.replace(c.position, needle.size(), needle);
    std::string bytes;
    // Characters other than "中" come from the ASCII needle, so the cast to one byte loses nothing.
    for (char32_t ch : line) bytes += ch == U'中' ? "中" : std::string(1, static_cast<char>(ch));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file("long.md", "intro\n" + bytes + "\n");

    const std::vector<Json> found = matches("needle");
    ASSERT_EQ(found.size(), 1u) << c.length << "/" << c.position;
    const Json& m = found[0];
    std::string shown;
    if (c.lead) shown += "…";
    // A line shorter than the window is shown whole.
    const size_t width = std::min<size_t>(400, c.length);
    for (size_t i = c.window; i < c.window + width; ++i) {
      shown += line[i] == U'中' ? "中" : std::string(1, static_cast<char>(line[i]));
    }
    if (c.trail) shown += "…";
    EXPECT_EQ(m["line"], 2);
    EXPECT_EQ(m["column"], c.position + 1);
    EXPECT_EQ(m["text"], shown) << c.length << "/" << c.position;
    // A leading ellipsis is part of the text and moves the hit by one: position 1000 with window
    // 920 gives 80 + 1 = 81, and the hit ends at 87. The column still refers to the full line.
    EXPECT_EQ(m["hitStart"], c.position - c.window + (c.lead ? 1 : 0));
    EXPECT_EQ(m["hitEnd"], m["hitStart"].get<size_t>() + 6);
  }
}

// Hits arrive in walk order, so their paths show it. The walk goes deep first: c is finished,
// including c/e, before b begins. Names compare by byte value, so in descending order the capital
// B comes after b.
TEST_F(SearchContent, WalkTakesAFoldersFilesFirstThenSubfoldersInDescendingOrder) {
  for (const char* name : {"a.md", "d.md", "b/x.md", "c/x.md", "c/e/x.md", "B/x.md"}) {
    file(name, "needle\n");
  }
  EXPECT_EQ(hit_files(matches("needle")),
            (std::vector<std::string>{"a.md", "d.md", "c/x.md", "c/e/x.md", "b/x.md", "B/x.md"}));
}

// Extensions match regardless of case, folder names do not: target is passed over but Target is
// read. The excluded names count at any depth, as deep/dist shows, and other dot folders such as
// .obsidian are searched.
TEST_F(SearchContent, OnlyMarkdownAndTextFilesOutsideToolFoldersAreRead) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"notes.TXT", true},
      {"README.MD", true},
      {"a.markdown", true},
      {"a.mkd", true},
      {"a.mdown", true},
      {"a.markdown.bak", false},
      {".md", false},
      {"a.html", false},
      {".git/x.md", false},
      {"node_modules/x.md", false},
      {"target/x.md", false},
      {"dist/x.md", false},
      {".obsidian/x.md", true},
      {"Target/x.md", true},
      {"deep/dist/x.md", false},
  };
  std::vector<std::string> expected;
  for (const auto& [name, searched] : cases) {
    file(name, "needle\n");
    if (searched) expected.push_back(name);
  }
  fs::create_directories(dir / "linked");
  // Both links point at content that is itself searched, so following one would show up as an
  // extra hit.
  fs::create_directory_symlink(dir / "Target", dir / "linked" / "to-folder");
  fs::create_symlink(dir / "README.MD", dir / "linked" / "to-file.md");

  std::vector<std::string> got = hit_files(matches("needle"));
  // Walk order has its own test, so both lists are sorted here.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected) << "links are never followed";
}

// A file that cannot be used does not fail the search or mark it as truncated, but it still counts
// as scanned: four files, hits from two.
TEST_F(SearchContent, UnreadableAndOversizedFilesAreSkippedButCounted) {
  file("a.md", "needle\n");
  file("b.md", "needle \xFF\xFE broken\n");  // not UTF-8
  // The line is 12 bytes long, and 9 MiB / 12 + 1 = 786433 of them come to just over 9 MiB, above
  // the limit.
  file("c.md", repeat("needle line\n", 9 * 1024 * 1024 / 12 + 1));
  // The last 7 bytes are "needle" and its newline, so the size lands exactly on the limit, which
  // is still accepted.
  file("d.md", repeat("x", 8 * 1024 * 1024 - 7) + "needle\n");  // exactly 8 MiB
  ASSERT_EQ(fs::file_size(dir / "d.md"), 8u * 1024 * 1024);
  const std::vector<Json> batches = run("needle");
  EXPECT_EQ(hit_files(matches_of(batches)), (std::vector<std::string>{"a.md", "d.md"}));
  EXPECT_EQ(batches.back()["scanned"], 4);
  EXPECT_FALSE(batches.back()["truncated"]);
}

TEST_F(SearchContent, WalkStopsAtFiveThousandFilesAndEveryBatchSaysSo) {
  for (int i = 0; i < 6000; ++i) {
    // Spreads the files over six folders of 1000, so the limit is seen to apply to the whole walk
    // and not to one folder.
    file("f" + std::to_string(i / 1000) + "/n" + std::to_string(i) + ".md", "nothing\n");
  }
  const std::vector<Json> batches = run("absent");
  EXPECT_EQ(batches.back()["scanned"], 5000);
  // 5000 / 40 gives 125 batches. The last of them already covers file 5000, yet a separate final
  // batch follows, making 126.
  EXPECT_EQ(batches.size(), 5000u / 40u + 1) << "one batch per 40 files, then the final one";
  // Even the first batch is marked as truncated, so the limit must be known before results are
  // sent: the files are listed first and read afterwards.
  for (const Json& batch : batches) EXPECT_TRUE(batch["truncated"]) << batch.dump();
}

// Each level from 1 to 9 holds one matching file. Those in l1 to l8 are found and the one in l9 is
// not, which leaves eight.
TEST_F(SearchContent, FoldersBelowLevelEightAreNotEntered) {
  fs::path deep;
  for (int level = 1; level <= 9; ++level) {
    deep /= "l" + std::to_string(level);
    file(deep / "f.md", "needle\n");
  }
  const std::vector<Json> found = matches("needle");
  ASSERT_EQ(found.size(), 8u);
  EXPECT_EQ(hit_files(found).back(), "l1/l2/l3/l4/l5/l6/l7/l8/f.md");
}

// Of 1200 matching lines the first 1000 are kept. Reaching the limit ends the search, so the hits
// come in one final batch instead of an ordinary one followed by an empty one.
TEST_F(SearchContent, ThousandHitsEndTheSearchAfterThatFile) {
  file("a.md", repeat("needle\n", 1200));
  file("b.md", "needle\n");
  const std::vector<Json> batches = run("needle");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0]["matches"].size(), 1000u);
  EXPECT_EQ(batches[0]["matches"][999]["line"], 1000);
  EXPECT_EQ(batches[0]["scanned"], 1) << "the next file is never opened";
  EXPECT_TRUE(batches[0]["done"]);
  EXPECT_TRUE(batches[0]["truncated"]);
}

TEST_F(SearchContent, BatchesGoOutAfterSixteenPendingHitsOrEveryFortyFiles) {
  struct Case {
    int files;
    const char* content;
    std::vector<std::pair<int, int>> batches;  // {matches, scanned}
  };
  // With a hit in each of 40 files, 16 pending hits trigger batches at files 16 and 32. File 40
  // then sends the remaining 8, although only 8 files passed since the last batch, so the file
  // rule goes by the total count. An empty final batch follows.
  const std::vector<Case> cases = {
      {40, "needle\n", {{16, 16}, {16, 32}, {8, 40}, {0, 40}}},
      {90, "other\n", {{0, 40}, {0, 80}, {0, 90}}},
      {3, "needle\n", {{3, 3}}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < c.files; ++i) file("n" + std::to_string(1000 + i) + ".md", c.content);
    std::vector<std::pair<int, int>> got;
    for (const Json& batch : run("needle")) {
      got.emplace_back(static_cast<int>(batch["matches"].size()), batch["scanned"].get<int>());
    }
    EXPECT_EQ(got, c.batches) << c.files << " files";
  }
}

// A root that is a file is not an error and is not searched either: a.md contains the word, yet
// nothing is scanned.
TEST_F(SearchContent, AFileOrEmptyRootGivesOneEmptyFinalBatch) {
  file("a.md", "needle\n");
  fs::create_directories(dir / "empty");
  for (const fs::path& root : {dir / "a.md", dir / "empty"}) {
    const std::vector<Json> batches = run("needle", false, root);
    // last_id is the id that run() has just used.
    EXPECT_EQ(batches, (std::vector<Json>{{{"id", last_id},
                                           {"matches", Json::array()},
                                           {"scanned", 0},
                                           {"done", true},
                                           {"truncated", false}}}))
        << root;
  }
}

// Failures are reported in the direct reply, before a search becomes current, so no worker starts
// and no event is sent.
TEST_F(SearchContent, RootFailuresAreErrorsAndLeaveTheCurrentSearchAlone) {
  const SearchState& state = states.get<SearchState>();
  const Reply missing = start(7, "x", false, dir / "missing");
  ASSERT_EQ(missing.kind, Reply::Kind::Error);
  EXPECT_EQ(missing.value["code"], "not_found");
  EXPECT_EQ(missing.value["vars"]["path"], (dir / "missing").string());

  std::string other = (fs::temp_directory_path() / "zarvel-other-XXXXXX").string();
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  const Reply refused = start(8, "x", false, other);
  // Removed before the assertions, since a failing ASSERT would leave the test and the folder
  // behind. The string remains usable for comparison.
  fs::remove_all(other);
  ASSERT_EQ(refused.kind, Reply::Kind::Error);
  EXPECT_EQ(refused.value["code"], "not_permitted");
  EXPECT_EQ(refused.value["vars"]["path"], other);
  // 0 means that no search is current.
  EXPECT_EQ(state.current(), 0u);
  EXPECT_TRUE(sink.of(7).empty() && sink.of(8).empty());
}

// A query of spaces, a tab and U+3000 is empty after trimming. It is answered as a success but
// does not take over the current id, which would end the running search.
TEST_F(SearchContent, BlankQueryDoesNothingAndDoesNotStopARunningSearch) {
  for (int i = 0; i < 50; ++i) file("n" + std::to_string(i) + ".md", "needle\n");
  sink.gate(1);
  ASSERT_TRUE(start(1, "needle").ok());
  ASSERT_TRUE(sink.wait_until_held());
  const Reply blank = start(2, " \t\u3000 ");
  EXPECT_TRUE(blank.ok());
  EXPECT_EQ(blank.value, nullptr);
  EXPECT_EQ(states.get<SearchState>().current(), 1u);
  sink.open_gate();
  // All 50 hits arriving proves that the first search ran on to its end after the gate opened.
  EXPECT_EQ(matches_of(sink.wait_done(1)).size(), 50u);
  EXPECT_TRUE(sink.of(2).empty());
}

// The first search is held inside its first batch (16 hits, file 16 of 50);
// whatever replaces it, that batch is the last thing it sends.
TEST_F(SearchContent, ASupersededSearchSendsNothingAfterTheBatchInFlight) {
  for (int i = 0; i < 50; ++i) file("n" + std::to_string(100 + i) + ".md", "needle\n");
  struct Case {
    const char* name;
    // Returns nothing because gtest's ASSERT macros leave the enclosing function with a plain
    // return.
    std::function<void()> supersede;
    uint64_t current_after;
  };
  const std::vector<Case> cases = {
      {"a newer search", [&] { ASSERT_TRUE(start(2, "needle").ok()); }, 2},
      {"search_cancel", [&] { ASSERT_TRUE(dispatcher.call("search_cancel").ok()); }, 0},
  };
  for (const Case& c : cases) {
    last_id = 2;
    sink.gate(1);
    ASSERT_TRUE(start(1, "needle").ok());
    ASSERT_TRUE(sink.wait_until_held()) << c.name;
    c.supersede();
    // The new state is in place while the old worker is still held, so that worker finds itself
    // replaced as soon as it goes on.
    EXPECT_EQ(states.get<SearchState>().current(), c.current_after);
    sink.open_gate();
    if (c.current_after == 2) EXPECT_EQ(matches_of(sink.wait_done(2)).size(), 50u);
    // Nothing but the id told the first worker to end: wait until it has.
    ASSERT_TRUE(no_search_threads_remain()) << c.name;
    // A replaced search sends no final batch, so waiting for done would run into the time limit.
    // Its batches are therefore read after its thread has ended, when no more can follow.
    const std::vector<Json> first = sink.of(1);
    ASSERT_EQ(first.size(), 1u) << c.name;
    EXPECT_EQ(first[0]["matches"].size(), 16u);
    EXPECT_FALSE(first[0]["done"]) << c.name;
    // The next case reuses the ids; forget what these sent.
    sink.~SearchSink();
    new (&sink) SearchSink;
  }
}

// The id becomes current before the thread is started, and a failed start does not put the old one
// back. The values are returned as Json and asserted on afterwards, outside the callback.
TEST_F(SearchContent, AWorkerThatCannotStartIsAnIoErrorAndTheNewIdStaysCurrent) {
  file("a.md", "needle\n");
  const Json seen = in_child([&]() -> Json {
    const Json reply = without_room_for_threads([&] { return Json(start(9, "needle").value); });
    if (reply.contains("unavailable")) return reply;
    return {{"reply", reply}, {"current", states.get<SearchState>().current()}};
  });
  // Where the shortage of threads cannot be arranged, the test is skipped, not failed.
  if (seen.contains("unavailable")) GTEST_SKIP() << seen["unavailable"].get<std::string>();
  ASSERT_FALSE(seen.contains("childError")) << seen.dump();
  // The detail is the Linux text for EAGAIN, error 11, which thread creation reports when
  // resources run out.
  EXPECT_EQ(without_message(seen["reply"]),
            Json({{"code", "io"},
                  {"vars",
                   {{"operation", "spawnSearch"},
                    {"detail", "Resource temporarily unavailable (os error 11)"}}}}));
  EXPECT_EQ(seen["current"], 9);
}

}  // namespace
}  // namespace zarvel::testing
