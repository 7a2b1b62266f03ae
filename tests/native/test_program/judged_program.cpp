// A test program built like every other, with the roads by which one can break: the
// test below runs it and checks what CTest will see of each.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class BrokenSetUp : public testing::Test {
 protected:
  static void SetUpTestSuite() { FAIL() << "the suite's set-up failed"; }
};
TEST_F(BrokenSetUp, NeverRuns) { SUCCEED(); }

TEST(SkipsItself, WhenWhatItNeedsIsMissing) { GTEST_SKIP() << "nothing to test against here"; }

TEST(Passes, Plainly) { EXPECT_EQ(1 + 1, 2); }

TEST(Crashes, Midway) { std::abort(); }

class BrokenEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv("JUDGED_PROGRAM_BREAK_ENVIRONMENT")) FAIL() << "the program's set-up failed";
  }
};
const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new BrokenEnvironment);

}  // namespace
