// The main of every test program. CTest judges a case by its exit code and by one
// line: a program that ends with 0 and prints "skipped by their own condition" skipped
// on purpose (a case that finds something it needs missing here). GoogleTest alone
// would let a broken program pass: when a suite's or the whole program's set-up fails
// it marks every case "[  SKIPPED ]", and a filter that matches no case (a case
// renamed after CTest listed it) runs nothing and ends with 0.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return result;
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (run.test_to_run_count() == 0) {
    std::printf("test program: no case matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  if (result != 0) {
    if (run.skipped_test_count() > 0) {
      std::printf("test program: %d case(s) did not run because a set-up failed (see above)\n",
                  run.skipped_test_count());
    }
    return result;
  }
  if (run.skipped_test_count() > 0) {
    std::printf("test program: %d case(s) skipped by their own condition\n", run.skipped_test_count());
  }
  return 0;
}
