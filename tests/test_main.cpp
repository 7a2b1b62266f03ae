// The main of every test program. CTest counts a case as skipped whenever its output
// holds "[  SKIPPED ]", whatever the exit code, and GoogleTest prints exactly that for
// every case it cannot run because a suite's or the whole program's set-up failed: a
// broken program would pass as skipped. Here such a program stops at the first case
// its failed set-up keeps from running, says so, and ends with 1, before GoogleTest
// prints any skip; only a case that skips itself (GTEST_SKIP) is a skip. A filter
// that selects no case (one renamed after CTest listed it) fails too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class SetUpGuard : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    const testing::TestSuite* suite = run.current_test_suite();
    std::string failed;
    if (run.ad_hoc_test_result().Failed()) {
      failed = "the program's set-up";
    } else if (suite && suite->ad_hoc_test_result().Failed()) {
      failed = std::string("the set-up of ") + test.test_suite_name();
    } else {
      return;
    }
    std::printf("test program: %s failed (see above), so %s.%s and the cases after it cannot run\n",
                failed.c_str(), test.test_suite_name(), test.name());
    std::fflush(stdout);
    std::_Exit(1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Into a pipe (CTest's) output is buffered, and a program that dies loses it all: a
  // crash then reads as a failure with no line at all. Unbuffered, the last line says
  // how far the program came.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new SetUpGuard);
  const int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return result;
  if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::printf("test program: no case matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
