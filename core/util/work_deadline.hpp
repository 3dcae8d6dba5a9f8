#pragma once
#include <chrono>
#include <optional>
#include <stdexcept>

namespace pelio::util {

// Work on a document that ran past its time limit and was stopped.
class WorkTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How long opening one document may take before it is stopped and reported.
inline constexpr std::chrono::seconds kOpenTimeLimit{60};

// A time limit on the calling thread's work for as long as it lives: the
// loops that walk a document's content call check_work_deadline(), which
// throws WorkTimeout once the limit has passed. A nested limit holds until
// it goes, then the outer one applies again.
class WorkDeadline {
 public:
  // `what` names the work in the message ("Opening the book").
  WorkDeadline(std::chrono::milliseconds limit, const char* what);
  WorkDeadline(const WorkDeadline&) = delete;
  WorkDeadline& operator=(const WorkDeadline&) = delete;
  ~WorkDeadline();

 private:
  friend void check_work_deadline();
  std::chrono::steady_clock::time_point end_;
  std::chrono::milliseconds limit_;
  const char* what_;
  WorkDeadline* outer_;
};

// Throws WorkTimeout when the calling thread's innermost WorkDeadline has
// passed; does nothing without one. Cheap enough for every node of a tree.
void check_work_deadline();

}  // namespace pelio::util
