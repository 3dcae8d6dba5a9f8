#include "util/work_deadline.hpp"

#include <string>

namespace pelio::util {
namespace {

thread_local WorkDeadline* current = nullptr;
// Reading the clock on every call would cost more than the work checked.
thread_local unsigned calls_since_clock = 0;
constexpr unsigned kCallsPerClockRead = 256;

}  // namespace

WorkDeadline::WorkDeadline(std::chrono::milliseconds limit, const char* what)
    : end_(std::chrono::steady_clock::now() + limit), limit_(limit), what_(what), outer_(current) {
  current = this;
  calls_since_clock = kCallsPerClockRead;  // the first check reads the clock
}

WorkDeadline::~WorkDeadline() {
  current = outer_;
  calls_since_clock = kCallsPerClockRead;  // the outer limit may have passed meanwhile
}

void check_work_deadline() {
  if (current == nullptr || ++calls_since_clock < kCallsPerClockRead) return;
  calls_since_clock = 0;
  if (std::chrono::steady_clock::now() < current->end_) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(current->limit_).count();
  throw WorkTimeout(std::string(current->what_) + " took longer than " +
                    (seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(current->limit_.count()) + " ms") +
                    " and was stopped");
}

}  // namespace pelio::util
