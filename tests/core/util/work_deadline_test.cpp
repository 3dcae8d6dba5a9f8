#include <gtest/gtest.h>

#include "util/work_deadline.hpp"

using namespace pelio::util;
using std::chrono::hours;
using std::chrono::milliseconds;

TEST(WorkDeadline, APassedLimitStopsTheWorkUntilItsScopeEnds) {
  check_work_deadline();  // no limit: nothing happens
  {
    const WorkDeadline outer(milliseconds(0), "Opening the book");
    {
      const WorkDeadline inner(hours(1), "Reading a chapter");
      for (int i = 0; i < 10'000; ++i) check_work_deadline();
    }
    try {
      check_work_deadline();
      ADD_FAILURE() << "the outer limit no longer applies";
    } catch (const WorkTimeout& timeout) {
      EXPECT_STREQ(timeout.what(), "Opening the book took longer than 0 ms and was stopped");
    }
  }
  check_work_deadline();
  const WorkDeadline minutes(std::chrono::minutes(2), "Opening the book");
  EXPECT_NO_THROW(check_work_deadline());
}
