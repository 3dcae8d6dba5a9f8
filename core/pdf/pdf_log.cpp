/*
 * Passes each message to one replaceable sink, kept with its mutex in a static that is built on
 * first use.
 */
#include "pdf/pdf_log.hpp"

#include <iostream>
#include <mutex>

namespace pelio::pdf {
namespace {

void standard_error_sink(LogLevel level, std::string_view message) {
  std::clog << "[pdf] " << (level == LogLevel::Error ? "error: " : "warning: ") << message << '\n';
}

struct LogState {
  std::mutex mutex;
  LogSink sink = standard_error_sink;
};

LogState& state() {
  static LogState log;
  return log;
}

}  // namespace

void set_log_sink(LogSink sink) {
  std::lock_guard lock(state().mutex);
  state().sink = sink ? std::move(sink) : LogSink(standard_error_sink);
}

void log_message(LogLevel level, std::string_view message) noexcept {
  try {
    LogState& log = state();
    // Held while the sink runs, so messages come one at a time; a sink must not log or install
    // another sink, which would lock this mutex again.
    std::lock_guard lock(log.mutex);
    log.sink(level, message);
  } catch (...) {
    // Logging never takes anything down with it (it runs inside MuPDF callbacks).
  }
}

void keep_log_alive() { state(); }

}  // namespace pelio::pdf
