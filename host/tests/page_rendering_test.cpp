/*
 * Tests how page rendering is chosen from an explicit request and from the device nodes in a
 * folder. A temporary folder stands in for the device folder, so the result does not depend on the
 * machine's own graphics card.
 */
#include "lib/page_rendering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zarvel {
namespace {

namespace fs = std::filesystem;

class PageRenderingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps test processes running at the same time apart; the removal that follows clears
    // what an earlier process with the same pid may have left.
    dir_ = fs::temp_directory_path() / ("zarvel-dri-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void add(const std::string& name) { std::ofstream(dir_ / name).put('\n'); }
  PageRendering choose(const char* requested = nullptr) {
    return choose_page_rendering(dir_.string(), requested);
  }
  fs::path dir_;
};

TEST_F(PageRenderingTest, ComposesOnTheGraphicsCardOnlyWhereThereIsARenderNode) {
  // A display-only device (card0 without a render node) draws GL in software.
  EXPECT_EQ(choose(), PageRendering::Processor);
  add("card0");
  EXPECT_EQ(choose(), PageRendering::Processor);
  add("renderD128");
  EXPECT_EQ(choose(), PageRendering::Accelerated);
  EXPECT_EQ(choose_page_rendering((dir_ / "missing").string(), nullptr), PageRendering::Processor);
}

TEST_F(PageRenderingTest, TheUsersChoiceHoldsAndAnythingElseLeavesItToTheMachine) {
  EXPECT_EQ(choose("gpu"), PageRendering::Accelerated);
  EXPECT_EQ(choose("cpu"), PageRendering::Processor);
  // The words are matched by exact case, so "GPU" is no choice and the folder without a render
  // node decides.
  EXPECT_EQ(choose("GPU"), PageRendering::Processor);
  EXPECT_EQ(choose("yes"), PageRendering::Processor);
  add("renderD128");
  EXPECT_EQ(choose("cpu"), PageRendering::Processor);
  EXPECT_EQ(choose(""), PageRendering::Accelerated);
}

}  // namespace
}  // namespace zarvel
